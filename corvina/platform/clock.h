// Time as the program's code sees it: Windows' Sleep and GetTickCount, the
// BASIC Timer, and the waits that let window messages run. All of them go
// through one replaceable clock, so tests can drive time themselves.
#pragma once

namespace corvina::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps like Windows' tick count.
  virtual unsigned long tickCount() = 0;
  // Seconds since local midnight, with fractions.
  virtual double secondsSinceMidnight() = 0;
  // Blocks for the time given; window messages do not run meanwhile.
  virtual void sleep(unsigned long milliseconds) = 0;
  // Runs window messages as they arrive, for at most the time given (it may
  // return earlier, after some have run). Waits without spinning.
  virtual void waitForEvents(unsigned long maxMilliseconds) = 0;
};

// The clock in use: the system's unless a test installed its own.
Clock& currentClock();
// nullptr puts the system clock back.
void setClock(Clock* clock);

void Sleep(unsigned long milliseconds);
unsigned long GetTickCount();
double Timer();
void waitForEvents(unsigned long maxMilliseconds);

}  // namespace corvina::platform
