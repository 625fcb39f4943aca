/*
 * Implements the system clock behind the Windows-style time functions: a steady clock for the tick
 * count, local wall time for Timer, a thread sleep, and event waits through the user interface's
 * loop. currentClock uses the clock given to setClock when there is one, otherwise a
 * function-static SystemClock, and each free function asks for it on every call, so a clock a test
 * installs takes effect at once.
 */
#include "clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "events.h"

namespace corvina::platform {
namespace {

class SystemClock : public Clock {
 public:
  unsigned long tickCount() override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }

  double secondsSinceMidnight() override {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The seconds to_time_t dropped are added back: 12:00:05.25 local time gives 43200 + 0 + 5 +
    // 0.25 = 43205.25.
    double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  }

  void sleep(unsigned long milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  void waitForEvents(unsigned long maxMilliseconds) override {
    // The user interface's loop waits on its own event sources; without one
    // there is nothing to run, so the wait is a plain sleep.
    if (!waitForEventsInLoop(maxMilliseconds)) sleep(maxMilliseconds);
  }
};

// The function hands out a reference to a function-static pointer, so setClock can write the
// pointer that currentClock reads.
Clock*& installed() {
  static Clock* clock = nullptr;
  return clock;
}

}  // namespace

Clock& currentClock() {
  static SystemClock system;
  return installed() ? *installed() : system;
}

void setClock(Clock* clock) { installed() = clock; }

void Sleep(unsigned long milliseconds) { currentClock().sleep(milliseconds); }
unsigned long GetTickCount() { return currentClock().tickCount(); }
double Timer() { return currentClock().secondsSinceMidnight(); }
void waitForEvents(unsigned long maxMilliseconds) { currentClock().waitForEvents(maxMilliseconds); }

}  // namespace corvina::platform
