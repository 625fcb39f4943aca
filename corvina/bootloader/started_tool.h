// An outside tool started through GShell, kept so that a workflow can tell
// whether it is still running. GShell itself never waits and returns no
// process; the process id comes from the shell's record of the launch.
#pragma once

#include <string>

#include "platform/shell_execute.h"

namespace corvina::bootloader {

class StartedTool {
 public:
  StartedTool() = default;
  explicit StartedTool(int pid) : pid_(pid) {}
  // False as well when the tool never started.
  bool running() const;

 private:
  int pid_ = 0;
};

// GShell with verb "open" and show mode 0, as every workflow here starts its
// tools; the runner's result is not looked at.
StartedTool startTool(const std::string& program, const std::string& parameters, const std::string& folder,
                      platform::WindowHandle owner);

}  // namespace corvina::bootloader
