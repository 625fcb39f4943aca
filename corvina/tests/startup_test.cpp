/*
 * Drives the main window's start-up through the fixture's start(), which runs Form_Load with a
 * command line and reports whether the program ended during it. Each test first shapes the iPod
 * folder on drive E:, for example by removing iPod_Control or SysInfo, then scripts the dialogs it
 * expects in the order they must appear. The window's trace() records the start-up steps in the
 * order they ran, so the tests check both which steps ran and where an early end stopped them. The
 * end observer holds the exit code the program asked for.
 */
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

#include <filesystem>

#include "controls/status_bar.h"
#include "controls/tab_menu.h"
#include "controls/xp_progress_bar.h"
#include "ui_fixture.h"
#include "video/video_page.h"

namespace corvina::testing {
namespace {

using platform::MsgAnswer;

// The text of the no-iPod message, expected both when start-up finds no iPod and after a command
// line has been handled.
const char* kNotDetected = "iPod not detected. Your iPod is either not plugged in or your iPod is incompatible.";

class StartupTest : public MainWindowFixture {};

TEST_F(StartupTest, NormalStartEndsVisibleOnTheBootloaderPageAndIdle) {
  ASSERT_TRUE(start());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Corvina");
  EXPECT_EQ(window->TabMenu->selectedCaption(), "Bootloader");
  EXPECT_EQ(window->SSTab1->currentIndex(), 1);
  EXPECT_TRUE(window->SSTab2->isVisible());
  EXPECT_FALSE(window->ProgressBar1->isVisible());
  EXPECT_EQ(window->ProgressBar1->Max(), 12);
  EXPECT_EQ(window->ProgressBar1->Value(), 12);  // every step advanced it once
  EXPECT_EQ(window->StatusBar1->panelText(1), "Status: idle");
  EXPECT_EQ(window->lblVersion->text(), "Version 1.0.0");
  EXPECT_EQ(app().ipodDrive, "E:");
  EXPECT_EQ(app().ipodGeneration, "video");
  EXPECT_EQ(app().currentLanguage, "English");
  EXPECT_EQ(window->videoPage->conversion().convPreset, 3);
  EXPECT_EQ(window->Combo2->count(), 2);
  EXPECT_EQ(window->Combo2->itemText(0), "English");
  EXPECT_EQ(window->Combo2->itemText(1), "Español");
  EXPECT_EQ(window->Combo2->currentText(), "English");
  // The order is part of the check: with no command line checkCommands is absent, and show comes
  // last, after the loader files and special options.
  EXPECT_EQ(window->trace(), (QStringList{"loadPlugins", "detectiPod", "showDeviceProperties", "findSysinfo",
                                          "getLoaderFiles", "refreshSpecialOptions", "show"}));
  // A normal start raises no dialog at all.
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StartupTest, WithoutAnIpodTheMessageShowsAndNothingLaterRuns) {
  // Without iPod_Control, drive E: no longer counts as an iPod, so detection fails.
  std::filesystem::remove_all(std::filesystem::path(ipodFolder) / "iPod_Control");
  dialogs.expectMessage(kNotDetected);
  EXPECT_FALSE(start());
  // Exit code 1 for this failed start, against 0 when the window is closed normally.
  EXPECT_EQ(endObserver.exitCode(), 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->trace().last(), "detectiPod");
  // Nine advances here against twelve for a full start, so the steps after detection never
  // advanced the bar.
  EXPECT_EQ(window->ProgressBar1->Value(), 9);
  // The status keeps its loading text because start-up never reached the point that sets it to
  // idle.
  EXPECT_EQ(window->StatusBar1->panelText(1), "Status: loading...");
  // No drive is stored when detection fails.
  EXPECT_EQ(app().ipodDrive, "");
  dialogs.verifyAllShown();
}

TEST_F(StartupTest, CommandLineIsHandledBeforeTheIpodIsSearched) {
  std::filesystem::remove_all(std::filesystem::path(ipodFolder) / "iPod_Control");
  // The command line is handled first; answering Cancel to the loader.cfg question lets start-up
  // go on to detection, which then fails.
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::Cancel);  // no such file
  dialogs.expectMessage(kNotDetected);
  // The path is passed with its quotes, as a Windows command line carries it.
  EXPECT_FALSE(start("\"C:\\x\\LOADER.CFG\""));
  EXPECT_EQ(window->trace(), (QStringList{"checkCommands", "loadPlugins", "detectiPod"}));
  dialogs.verifyAllShown();
}

TEST_F(StartupTest, ACommandLineOfOneCharacterIsNoCommandLine) {
  // Each of these counts as no command line: start-up succeeds and checkCommands never appears in
  // the trace.
  for (const char* commandLine : {"x", "\"\""}) {
    ASSERT_TRUE(start(commandLine)) << commandLine;
    EXPECT_FALSE(window->trace().contains("checkCommands")) << commandLine;
  }
}

TEST_F(StartupTest, MissingSysinfoAnsweredNoEndsBeforeTheWindowShows) {
  std::filesystem::remove(std::filesystem::path(ipodFolder) / "iPod_Control/Device/SysInfo");
  // Answering No ends the program with exit code 1 before show is reached.
  dialogs.expectMessage("you do not have a sysinfo, would you like to make one?", MsgAnswer::No);
  EXPECT_FALSE(start());
  EXPECT_EQ(endObserver.exitCode(), 1);
  EXPECT_FALSE(window->isVisible());
  // The device properties ask first (for the iPod page's label).
  EXPECT_EQ(window->trace().last(), "showDeviceProperties");
  dialogs.verifyAllShown();
}

TEST_F(StartupTest, MissingSysinfoAnsweredYesRunsTheMakeActionAndGoesOn) {
  std::filesystem::remove(std::filesystem::path(ipodFolder) / "iPod_Control/Device/SysInfo");
  // Asked by each reading: the page label, status panel 3 and start-up.
  // With no "SysInfo Plugin" loaded the make action says so.
  for (int i = 0; i < 3; ++i) {
    // One question and one plugin message for each of the three readings; fixMakeSysinfo runs
    // after each Yes.
    dialogs.expectMessage("you do not have a sysinfo, would you like to make one?", MsgAnswer::Yes);
    dialogs.expectMessage("Sysinfo Plugin Not Found");
  }
  ASSERT_TRUE(start());
  // One make action per Yes answer.
  EXPECT_EQ(window->trace().count("fixMakeSysinfo"), 3);
  EXPECT_EQ(app().ipodGeneration, "");  // what findSysinfo returned, not "blank"
  EXPECT_TRUE(window->isVisible());
  dialogs.verifyAllShown();
}

TEST_F(StartupTest, RefindSysinfoKeepsTheStoredGeneration) {
  ASSERT_TRUE(start());
  // SysInfo is removed only after a normal start, so only refindSysinfo finds it missing while a
  // generation is already stored.
  std::filesystem::remove(std::filesystem::path(ipodFolder) / "iPod_Control/Device/SysInfo");
  dialogs.expectMessage("you do not have a sysinfo", MsgAnswer::Yes);
  dialogs.expectMessage("Sysinfo Plugin Not Found");
  // Asks the same question as start-up and runs the make action on Yes.
  window->refindSysinfo();
  EXPECT_EQ(app().ipodGeneration, "blank");  // only the make action's marker
  dialogs.verifyAllShown();
}

TEST_F(StartupTest, ClosingTheMainWindowEndsTheProgram) {
  ASSERT_TRUE(start());
  // A second top-level window stays open, so the end cannot come from the last window closing.
  QWidget other;  // another window of the program stays open
  other.show();
  QCloseEvent event;
  // TestFrmMain makes closeEvent public so it can be called directly.
  window->closeEvent(&event);
  EXPECT_TRUE(endObserver.ended());
  // A normal close ends with 0, unlike the start-up failures above.
  EXPECT_EQ(endObserver.exitCode(), 0);
}

}  // namespace
}  // namespace corvina::testing
