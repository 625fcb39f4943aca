#include "started_tool.h"

#include "program/gshell.h"

namespace corvina::bootloader {

bool StartedTool::running() const { return pid_ > 0 && platform::programRunning(pid_); }

StartedTool startTool(const std::string& program, const std::string& parameters, const std::string& folder,
                      platform::WindowHandle owner) {
  if (!GShell(program, platform::SW_HIDE, parameters, folder, "open", owner)) return StartedTool{};
  return StartedTool{platform::lastShellLaunch().pid};
}

}  // namespace corvina::bootloader
