/*
 * Loads a probe library at run time and compares the addresses its accessors return with the
 * program's own. This shows that the dialogs, drive map, clock, application state and program end
 * are one shared copy, not one per library.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "program/app_state.h"
#include "testing/program_end.h"
#include "testing/scripted_dialogs.h"
#include "testing/test_clock.h"

namespace {

// Looks up a function of the library by name and casts it to the type F. A missing name fails the
// test.
template <typename F>
F symbol(void* library, const char* name) {
  void* found = dlsym(library, name);
  EXPECT_NE(found, nullptr) << name;
  return reinterpret_cast<F>(found);
}

// A plug-in loaded at run time works on the program's one copy of the
// platform state: the same dialogs, drive map, clock and program state.
TEST(SharedStateTest, ALoadedLibrarySeesTheProgramsOwnState) {
  void* library = dlopen(CORVINA_STATE_PROBE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  corvina::testing::ScriptedDialogs dialogs;
  corvina::testing::TestClock clock;
  corvina::testing::ObserveProgramEnd end;
  corvina::platform::setDrives({{'E', "/tmp/ipod", corvina::platform::DRIVE_REMOVABLE}});
  corvina::app().ipodDrive = "E:";

  using Address = const void* (*)();
  EXPECT_EQ(symbol<Address>(library, "probeAppState")(), &corvina::app());
  EXPECT_EQ(symbol<Address>(library, "probeDialogs")(), &corvina::platform::dialogs());
  // The probe must see the TestClock this test made, the one now active.
  EXPECT_EQ(symbol<Address>(library, "probeClock")(), &clock);
  EXPECT_EQ(symbol<Address>(library, "probeDrives")(), &corvina::platform::drives());
  EXPECT_STREQ(symbol<const char* (*)()>(library, "probeIpodDrive")(), "E:");
  // The library's EndProgram must reach this test's observer, which records the code instead of
  // ending the process.
  symbol<void (*)(int)>(library, "probeEndProgram")(1);
  EXPECT_EQ(end.exitCode(), 1);

  // Resets the application state so the ipodDrive set above does not reach other tests.
  corvina::app() = corvina::AppState{};
  dlclose(library);
}

}  // namespace
