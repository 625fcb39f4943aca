/*
 * Checks the system clock and the test clock. While a TestClock lives, time moves only through
 * Sleep and waitForEvents, each wait is recorded, and the time of day wraps at midnight. Once it
 * is gone, GetTickCount reads the system clock again. Also checks that EndProgram ends the process
 * unless an ObserveProgramEnd records the end instead.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/events.h"
#include "testing/program_end.h"
#include "testing/test_clock.h"

using namespace corvina::platform;
using corvina::testing::TestClock;

namespace {

TEST(ClockTest, SystemClockMovesForwardAndKnowsTheTimeOfDay) {
  unsigned long before = GetTickCount();
  Sleep(20);
  EXPECT_GE(GetTickCount() - before, 20u);
  double timer = Timer();
  EXPECT_GE(timer, 0.0);
  // Timer counts seconds since midnight, so it lies in [0, 86400).
  EXPECT_LT(timer, 86400.0);
}

TEST(ClockTest, TestClockMovesOnlyWhenTheCodeWaitsAndRecordsTheWaits) {
  int messagesRun = 0;
  setDoEventsHandler([&] { ++messagesRun; });
  {
    TestClock clock;
    // Half a second before midnight. After the 1250 ms that follow, 86399.5 + 1.25 = 86400.75,
    // which wraps to 0.75.
    clock.setTimeOfDay(86399.5);
    std::vector<unsigned long> seen;
    // The callback runs once per sleep or wait, with the tick count it ends at: 1000 after the
    // sleep, 1250 after the wait.
    clock.setOnAdvance([&](unsigned long now) { seen.push_back(now); });
    EXPECT_EQ(GetTickCount(), 0u);
    Sleep(1000);
    waitForEvents(250);
    EXPECT_EQ(GetTickCount(), 1250u);
    EXPECT_DOUBLE_EQ(Timer(), 0.75);  // past midnight the timer starts again
    EXPECT_EQ(clock.sleeps(), std::vector<unsigned long>{1000});
    EXPECT_EQ(clock.waits(), std::vector<unsigned long>{250});
    EXPECT_EQ(seen, (std::vector<unsigned long>{1000, 1250}));
    EXPECT_EQ(messagesRun, 1);  // the wait let messages run, the sleep did not
  }
  setDoEventsHandler(nullptr);
  // The TestClock's scope has ended, so the tick count is the system's again, which the check
  // takes to be past 1250 ms.
  EXPECT_GT(GetTickCount(), 1250u);  // the system clock is back
}

TEST(EndProgramTest, EndsTheProcessWithTheExitCode) {
  EXPECT_EXIT(EndProgram(3), ::testing::ExitedWithCode(3), "");
}

TEST(EndProgramTest, AnObservedEndIsRecordedAndReturns) {
  corvina::testing::ObserveProgramEnd observer;
  EXPECT_FALSE(programEnded());
  EndProgram(1);
  EndProgram(0);  // what ran after the end does not change the recorded code
  EXPECT_TRUE(programEnded());
  EXPECT_EQ(observer.exitCode(), 1);
  // reset forgets the recorded end, so programEnded and ended read false again.
  observer.reset();
  EXPECT_FALSE(programEnded());
  EXPECT_FALSE(observer.ended());
}

}  // namespace
