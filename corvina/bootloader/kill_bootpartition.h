// KillBootpartition: deletes the partition read that a workflow left behind,
// trying again while the file is still there (a tool may still hold it).
#pragma once

#include <functional>
#include <string>

namespace corvina::bootloader {

constexpr int kKillTries = 50;
constexpr int kKillPauseMilliseconds = 100;

// Returns false when the file was still there after kKillTries deletions.
bool KillBootpartition(const std::string& path);

// The same with the deletion and the existence test given (tests inject a
// file that will not go away).
bool KillBootpartition(const std::string& path, const std::function<void(const std::string&)>& deleteIfExists,
                       const std::function<bool(const std::string&)>& exists);

}  // namespace corvina::bootloader
