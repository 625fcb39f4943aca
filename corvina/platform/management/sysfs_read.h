// Small readers of sysfs and procfs files.
#pragma once

#include <filesystem>
#include <string>

namespace corvina::management {

// The file's first line with surrounding blanks removed; empty when the file
// cannot be read.
std::string readValue(const std::filesystem::path& file);
// The whole file; empty when it cannot be read.
std::string readText(const std::filesystem::path& file);
std::string trim(const std::string& text);
bool startsWith(const std::string& text, const std::string& prefix);

}  // namespace corvina::management
