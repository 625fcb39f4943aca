#include "app_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "file_system.h"

namespace corvina::platform {
namespace {

std::optional<std::string>& overridden() {
  static std::optional<std::string> folder;
  return folder;
}

}  // namespace

std::string applicationFolder() {
  if (overridden()) return *overridden();
  // An installed program lies in a folder the user may not write to; its
  // launcher then names a folder of the user's own (see bin/corvina).
  if (const char* named = std::getenv("CORVINA_APP_FOLDER"); named && *named) {
    std::filesystem::path folder = std::filesystem::absolute(named).lexically_normal();
    if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
    return windowsPathOfHost(folder.string());
  }
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string folder = windowsPathOfHost(exe.parent_path().string());
  // App.Path has no trailing backslash except at a drive root.
  return folder;
}

void setApplicationFolder(const std::string& windowsPath) { overridden() = windowsPath; }

}  // namespace corvina::platform
