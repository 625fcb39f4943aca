/*
 * Small text helpers shared by the device readers; a missing or unreadable file reads as an empty
 * string and raises no error.
 */
#include "sysfs_read.h"

#include <fstream>
#include <sstream>

namespace corvina::management {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  auto first = text.find_first_not_of(blanks);
  // An all-blank string trims to empty.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string readValue(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return trim(line);
}

bool startsWith(const std::string& text, const std::string& prefix) {
  // rfind starting at position 0 only tests for the prefix at the start.
  return text.rfind(prefix, 0) == 0;
}

}  // namespace corvina::management
