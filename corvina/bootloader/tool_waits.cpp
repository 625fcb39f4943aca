/*
 * Waits and progress loops built on the tick counter and on letting window messages run. Elapsed
 * time comes from unsigned subtraction, so it stays right across a counter wrap. countedProgress
 * never sleeps between steps. The other loops block in waitForEvents for up to kPollMilliseconds
 * on each pass.
 */
#include "tool_waits.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/file_system.h"

namespace corvina::bootloader {
namespace {

constexpr int kCountedSteps = 50000;

// Milliseconds since `start` on the wrapping tick counter.
uint32_t now() { return uint32_t(platform::GetTickCount()); }
// The subtraction wraps: a start of 0xFFFFFFF0 and a now of 0x10 give 0x20, which is 32 ms.
uint32_t since(uint32_t start) { return now() - start; }

}  // namespace

void countedProgress(ProgressView& bar) {
  bar.setVisible(true);
  bar.setValue(0);
  bar.setMax(kCountedSteps);
  for (int i = 0; i <= kCountedSteps; ++i) {
    bar.setValue(i);
    platform::DoEvents();
  }
}

void waitResponsive(int milliseconds) {
  uint32_t start = now();
  while (since(start) < uint32_t(milliseconds)) platform::waitForEvents(kPollMilliseconds);
}

bool waitForToolEnd(const StartedTool& tool, int limitMilliseconds) {
  uint32_t start = now();
  while (tool.running()) {
    if (since(start) >= uint32_t(limitMilliseconds)) return false;
    platform::waitForEvents(kPollMilliseconds);
  }
  return true;
}

int64_t sizeOrZero(const std::string& windowsPath) {
  int64_t size = platform::fileLength(windowsPath);
  return size > 0 ? size : 0;
}

int64_t waitForPartitionRead(const std::string& file, const std::function<bool(int64_t)>& reached,
                             ProgressView& bar, const StartedTool& tool) {
  // Starting at -1 makes the first pass count as a change, even for a missing file of size 0, so
  // the settle clock starts then.
  int64_t lastSize = -1;
  uint32_t unchangedSince = now();
  for (;;) {
    int64_t size = sizeOrZero(file);
    bar.setValue(size);
    if (reached(size)) return size;
    if (size != lastSize) {
      lastSize = size;
      unchangedSince = now();
    } else if (!tool.running() && since(unchangedSince) >= uint32_t(kSettleMilliseconds)) {
      return size;
    }
    platform::waitForEvents(kPollMilliseconds);
  }
}

}  // namespace corvina::bootloader
