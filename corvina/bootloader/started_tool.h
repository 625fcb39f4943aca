// An outside tool started through GShell and watched to its end: whether it
// still runs, and then its exit status and what it wrote on its standard
// error. GShell itself never waits; the runner's watcher reports the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/program_watch.h"
#include "platform/shell_execute.h"

namespace corvina::bootloader {

class StartedTool {
 public:
  StartedTool() = default;
  // A tool that could not be started, and why (the runner's error record).
  explicit StartedTool(std::string startError) : startError_(std::move(startError)) {}
  explicit StartedTool(std::shared_ptr<platform::ProgramWatch> watch) : watch_(std::move(watch)) {}

  bool started() const { return watch_ != nullptr; }
  const std::string& startError() const { return startError_; }
  // False as well when the tool never started.
  bool running() const;
  // After the end: the exit status (see ProgramWatch) and the standard error.
  int exitStatus() const;
  std::string standardError() const;

 private:
  std::string startError_;
  std::shared_ptr<platform::ProgramWatch> watch_;
};

// GShell with verb "open" and show mode 0, as every workflow here starts its
// tools, watched; `inherited` are descriptors the tool receives.
StartedTool startTool(const std::string& program, const std::string& parameters, const std::string& folder,
                      platform::WindowHandle owner, const std::vector<int>& inherited = {});

}  // namespace corvina::bootloader
