// A clock for tests: time stands still until a sleep, a wait or advance()
// moves it, all at once. Sleeps and waits are recorded. Installed for its
// lifetime.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/events.h"

namespace corvina::testing {

class TestClock : public platform::Clock {
 public:
  TestClock() { platform::setClock(this); }
  ~TestClock() override { platform::setClock(nullptr); }

  unsigned long tickCount() override { return now_; }
  double secondsSinceMidnight() override { return std::fmod(midnightSeconds_ + now_ / 1000.0, 86400.0); }

  void sleep(unsigned long milliseconds) override {
    sleeps_.push_back(milliseconds);
    advance(milliseconds);
  }

  // Lets pending messages run once, then the whole wait passes.
  void waitForEvents(unsigned long maxMilliseconds) override {
    waits_.push_back(maxMilliseconds);
    platform::DoEvents();
    advance(maxMilliseconds);
  }

  // Moves time on and tells the observer (a test that makes something happen
  // while the code under test waits).
  void advance(unsigned long milliseconds) {
    now_ += milliseconds;
    if (onAdvance_) onAdvance_(now_);
  }
  void setOnAdvance(std::function<void(unsigned long now)> observer) { onAdvance_ = std::move(observer); }

  // The time of day at tick 0, in seconds since midnight.
  void setTimeOfDay(double secondsSinceMidnight) { midnightSeconds_ = secondsSinceMidnight; }

  unsigned long now() const { return now_; }
  const std::vector<unsigned long>& sleeps() const { return sleeps_; }
  const std::vector<unsigned long>& waits() const { return waits_; }

 private:
  unsigned long now_ = 0;
  double midnightSeconds_ = 12 * 3600.0;
  std::vector<unsigned long> sleeps_;
  std::vector<unsigned long> waits_;
  std::function<void(unsigned long)> onAdvance_;
};

}  // namespace corvina::testing
