/*
 * Maps a tool's path argument to a host path: a drive-letter path goes through resolveHostPath, an
 * absolute host path is returned as it is, and anything else is split into names and resolved from
 * the current folder with resolveNames.
 */
#include "tool_paths.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "file_system.h"

namespace corvina::platform {

std::string toolHostPath(const std::string& argument) {
  if (argument.size() >= 2 && argument[1] == ':' && std::isalpha(static_cast<unsigned char>(argument[0])))
    return resolveHostPath(argument);
  if (!argument.empty() && argument[0] == '/') return argument;
  std::vector<std::string> names;
  std::string current;
  // The appended separator flushes the last name into the list; both '\' and '/' split names.
  for (char c : argument + "\\") {
    if (c == '\\' || c == '/') {
      names.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  std::error_code ec;
  return resolveNames(std::filesystem::current_path(ec).string(), names, false);
}

}  // namespace corvina::platform
