// The copies of firmware partitions taken before each write, in
// $XDG_DATA_HOME/corvina/backups (by default ~/.local/share/corvina/backups),
// named by the disk and the UTC time: KEY_20261213T002727.123456Z.bin.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ipodpatcher {

class Disk;
class FirmwarePartition;

// The folder, created when missing. Throws a Failure when it cannot be.
std::filesystem::path backupFolder();

// The name part that stands for a disk: its serial number when known (only
// letters, digits, '.' and '-' kept) after kSerialKeyPrefix, else its device
// or image file's identity.
inline constexpr const char kSerialKeyPrefix[] = "ipod-";
std::string diskKey(const Disk& disk, const std::optional<std::string>& serial);

// Copies the whole partition into a new backup of the disk `key`, on the
// medium (synced, with its folder entry) before it returns its path. A
// failure leaves no backup behind.
std::filesystem::path saveBackup(const FirmwarePartition& partition, const std::string& key);

// Removes all but the `keep` newest backups of the disk `key`, and the
// remains of backups that were never finished.
void pruneBackups(const std::string& key, size_t keep = 5);

// Syncs a folder, so that the names created or removed in it last.
void syncFolder(const std::filesystem::path& folder);

}  // namespace ipodpatcher
