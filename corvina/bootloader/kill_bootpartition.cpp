#include "kill_bootpartition.h"

#include "bootloader/tool_waits.h"
#include "program/file_helpers.h"

namespace corvina::bootloader {

bool KillBootpartition(const std::string& path, const std::function<void(const std::string&)>& deleteIfExists,
                       const std::function<bool(const std::string&)>& exists) {
  for (int attempt = 0; attempt < kKillTries; ++attempt) {
    if (attempt > 0) waitResponsive(kKillPauseMilliseconds);
    try {
      deleteIfExists(path);
    } catch (...) {
      // A file in use cannot be deleted yet; the next try may succeed.
    }
    if (!exists(path)) return true;
  }
  return false;
}

bool KillBootpartition(const std::string& path) {
  return KillBootpartition(path, DeleteIfExists, FileExists);
}

}  // namespace corvina::bootloader
