#include "program_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvina::platform {

ProgramWatch::ProgramWatch(int reportDescriptor) : descriptor_(reportDescriptor) {
  fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
}

ProgramWatch::~ProgramWatch() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool ProgramWatch::ended() {
  if (ended_) return true;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(descriptor_, buffer, sizeof buffer);
    if (got > 0) {
      received_.append(buffer, size_t(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;  // nothing more yet: the program still runs
    break;                      // end of the pipe: the watcher has ended
  }
  close(descriptor_);
  descriptor_ = -1;
  ended_ = true;
  // The report: the status as an int, then the standard error's bytes.
  if (received_.size() >= sizeof(int)) {
    std::memcpy(&status_, received_.data(), sizeof(int));
    errorText_ = received_.substr(sizeof(int));
  }
  received_.clear();
  return true;
}

}  // namespace corvina::platform
