// The end of a started program, as the runner's watcher process reports it:
// the exit status and what the program wrote on its standard error. The
// watcher is the program's parent, so it alone can collect the status; it
// sends both through a pipe once the program has ended.
#pragma once

#include <cstddef>
#include <string>

namespace corvina::platform {

class ProgramWatch {
 public:
  // `reportDescriptor` is the reading end of the watcher's pipe; the watch
  // owns it.
  explicit ProgramWatch(int reportDescriptor);
  ~ProgramWatch();
  ProgramWatch(const ProgramWatch&) = delete;
  ProgramWatch& operator=(const ProgramWatch&) = delete;

  // Takes what the watcher has sent so far, without blocking; true once the
  // program has ended (the watcher then closed the pipe).
  bool ended();
  // After ended(): the program's exit status, 128 plus the signal number for
  // a program killed by a signal, kUnknownStatus when the watcher ended
  // without telling (it was killed itself).
  int exitStatus() const { return status_; }
  // After ended(): the program's standard error, at most kKeptErrorBytes.
  const std::string& standardError() const { return errorText_; }

  static constexpr int kUnknownStatus = -1;
  // The watcher keeps this much of the standard error and drops the rest, so
  // that its report always fits the pipe and it never blocks on it.
  static constexpr size_t kKeptErrorBytes = 16384;

 private:
  int descriptor_;
  bool ended_ = false;
  std::string received_;
  int status_ = kUnknownStatus;
  std::string errorText_;
};

}  // namespace corvina::platform
