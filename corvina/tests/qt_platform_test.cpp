#include "platform/qt_platform.h"

#include <QTimer>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace corvina::platform {
namespace {

TEST(QtPlatformTest, WithNoDisplayADialogPrintsItselfAndTakesTheDefaultButton) {
  QtDialogs dialogs;
  struct Case {
    MsgButtons buttons;
    MsgAnswer answer;
  } cases[] = {{MsgButtons::OK, MsgAnswer::OK},
               {MsgButtons::OKCancel, MsgAnswer::OK},
               {MsgButtons::YesNo, MsgAnswer::Yes},
               {MsgButtons::YesNoCancel, MsgAnswer::Yes}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dialogs.messageBox("iPod not detected.", c.buttons, MsgIcon::Exclamation, "Corvina"), c.answer);
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Corvina: iPod not detected."), std::string::npos) << printed;
  }
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(dialogs.openFile({"Open loader.cfg", "", "", "", "", 0}).has_value());
  EXPECT_FALSE(dialogs.chooseFolder("Browse").has_value());
  ::testing::internal::GetCapturedStderr();
}

TEST(QtPlatformTest, WaitingForEventsRunsThemInQtsLoop) {
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  waitForEvents(20);
  EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace corvina::platform
