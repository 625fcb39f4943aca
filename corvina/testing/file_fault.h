// Makes one step of the file layer fail for the test's lifetime (see
// platform/file_faults.h); pending faults are dropped afterwards.
#pragma once

#include "platform/file_faults.h"

namespace corvina::testing {

class FileFault {
 public:
  explicit FileFault(platform::FileStep step, int nth = 1) { platform::injectFileFault(step, nth); }
  ~FileFault() { platform::clearFileFaults(); }
  FileFault(const FileFault&) = delete;
  FileFault& operator=(const FileFault&) = delete;
};

}  // namespace corvina::testing
