// Makes EndProgram observable in tests: the end is recorded with its exit
// code and EndProgram returns, so the code under test returns at once (as
// the program would have ended there).
#pragma once

#include <optional>

#include "platform/events.h"

namespace corvina::testing {

class ObserveProgramEnd {
 public:
  ObserveProgramEnd() { install(); }
  ~ObserveProgramEnd() { platform::setEndProgramHandler(nullptr); }
  ObserveProgramEnd(const ObserveProgramEnd&) = delete;
  ObserveProgramEnd& operator=(const ObserveProgramEnd&) = delete;

  bool ended() const { return exitCode_.has_value(); }
  // The exit code of the end, -1 when the program did not end.
  int exitCode() const { return exitCode_.value_or(-1); }
  // Forgets an end (a test that starts the program a second time).
  void reset() {
    exitCode_.reset();
    install();
  }

 private:
  void install() {
    platform::setEndProgramHandler([this](int code) {
      if (!exitCode_) exitCode_ = code;  // the first end is the one that counts
    });
  }

  std::optional<int> exitCode_;
};

}  // namespace corvina::testing
