/*
 * Reads a tool's state from its shared watch only after the watch reports the end. Tools are
 * started through GShell with watching on and the given descriptors inherited.
 */
#include "started_tool.h"

#include "program/gshell.h"

namespace corvina::bootloader {

bool StartedTool::running() const { return watch_ && !watch_->ended(); }

int StartedTool::exitStatus() const {
  return watch_ && watch_->ended() ? watch_->exitStatus() : platform::ProgramWatch::kUnknownStatus;
}

std::string StartedTool::standardError() const { return watch_ && watch_->ended() ? watch_->standardError() : ""; }

StartedTool startTool(const std::string& program, const std::string& parameters, const std::string& folder,
                      platform::WindowHandle owner, const std::vector<int>& inherited) {
  platform::LaunchOptions options;
  options.watch = true;
  options.inheritedDescriptors = inherited;
  // On a failed launch the tool carries the last error's description and no watch, so started() is
  // false and exitStatus() gives the unknown status.
  if (!GShell(program, platform::SW_HIDE, parameters, folder, "open", owner, options))
    return StartedTool{lastError().description};
  return StartedTool{platform::lastShellLaunch().watch};
}

}  // namespace corvina::bootloader
