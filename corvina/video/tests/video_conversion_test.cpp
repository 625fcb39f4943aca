// The conversion workflow with a recording extractor and a scripted
// converter in place of the real ones, on the test clock.
#include "video/video_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/app_folder.h"
#include "platform/drives.h"
#include "platform/shell_execute.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"
#include "testing/test_clock.h"

namespace fs = std::filesystem;
using namespace corvina;
using namespace corvina::video;
using corvina::platform::MsgAnswer;
using corvina::testing::ScriptedDialogs;
using corvina::testing::readFile;
using corvina::testing::TempFolder;
using corvina::testing::TestClock;

namespace {

// Records what the workflow does to its controls instead of showing them. Tests read and set the
// fields directly: text3 backs sourceText and text4 backs destinationText.
struct FakeControls : ConversionControls {
  void setControlsEnabled(bool on) override { enabled = on; }
  std::string sourceText() const override { return text3; }
  void setSourceText(const std::string& text) override { text3 = text; }
  std::string destinationText() const override { return text4; }
  void setDestinationText(const std::string& text) override { text4 = text; }
  // Showing the bar resets its value to zero, so each conversion starts from an empty bar.
  void showProgress(long long maximum) override {
    progressVisible = true;
    progressMax = maximum;
    progressValue = 0;
  }
  long long progressMaximum() const override { return progressMax; }
  void setProgressValue(long long value) override { progressValue = value; }
  void hideProgress() override { progressVisible = false; }
  // Every status is kept in order, so tests check the latest one with back().
  void setStatus(const std::string& text) override { statuses.push_back(text); }
  void setTimerEnabled(bool on) override { timer = on; }

  bool enabled = true, progressVisible = false, timer = false;
  std::string text3, text4;
  long long progressMax = 0, progressValue = 0;
  std::vector<std::string> statuses;
};

class VideoConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // C holds the Windows temporary folder, where the workflow unpacks the converter. E is a
    // removable drive holding the source and the OUT destination.
    folder.mkdir("C/WINDOWS/Temp");
    folder.mkdir("E/OUT");
    platform::setDrives({{'C', (folder.path() / "C").string(), platform::DRIVE_FIXED},
                         {'E', (folder.path() / "E").string(), platform::DRIVE_REMOVABLE}});
    // The packed converter and the extractor plug-in live under this application folder on C:.
    // TearDown clears it again.
    platform::setApplicationFolder("C:\\App");
    folder.write("C/App/converter.sfx", "packed converter");
    // The extractor unpacks a converter that records its arguments and then
    // runs the plan the test wrote for it; the two seconds the workflow waits
    // for the extractor pass once it has finished.
    extractorLog = folder.path() / "extractor.log";
    plan = folder.path() / "converter.plan";
    output = folder.path() / "E/OUT/clip.mp4";
    // The packed converter is a shell script that sets OUT and GO and then sources the plan file.
    // Tests change what it does by rewriting converter.plan.
    packedConverter = folder.write("packed/WinAVIMp4cmd.exe",
                                   "#!/bin/sh\nOUT='" + output.string() + "'\nGO='" +
                                       (folder.path() / "go").string() + "'\n. '" + plan.string() + "'\n");
    // owner_all gives the owner read, write and execute, so the copy the extractor makes can be
    // run.
    fs::permissions(packedConverter, fs::perms::owner_all);
    writePlan(kWritesAndRenames);
    // The extractor copies the converter into converter/ under its working folder. It then writes
    // that folder and each argument, one per line, to log.tmp and moves the file into place. The
    // log therefore appears whole, and only after the copy.
    folder.write("C/App/plugins/DecompressionFiles/UnRAR.exe",
                 "#!/bin/sh\nmkdir -p converter\ncp '" + packedConverter.string() +
                     "' converter/ 2>/dev/null\n{ pwd; printf '%s\\n' \"$@\"; } > log.tmp\nmv log.tmp '" +
                     extractorLog.string() + "'\n");
    fs::permissions(folder.path() / "C/App/plugins/DecompressionFiles/UnRAR.exe", fs::perms::owner_all);
    // The workflow's two-second wait runs on the test clock and is not slept. Each advance instead
    // polls up to 500 times at 10 ms, five seconds in all, until the extractor's log exists, so
    // the converter is in place before launch.
    clock.setOnAdvance([this](unsigned long) {
      for (int i = 0; i < 500 && !fs::exists(extractorLog); ++i) usleep(10000);
    });
    // A 1000-byte source; the progress maximum later equals this size.
    folder.write("E/clip.avi", std::string(1000, 'v'));
  }
  void TearDown() override { platform::setApplicationFolder(""); }

  // What the stand-in converter does: shell commands with OUT the output's
  // host path and GO a file the test makes to let it go on.
  void writePlan(const std::string& commands) { folder.write("converter.plan", commands); }
  // Writes to a .part name and renames it, so the output name appears only once the file is
  // complete.
  static constexpr const char* kWritesAndRenames = "printf new > \"$OUT.part\"\nmv \"$OUT.part\" \"$OUT\"\n";
  // Polls every 20 ms until the test makes the go file. Placed before other commands, it keeps the
  // converter running while the test ticks the timer.
  static constexpr const char* kWaitForGo = "while [ ! -e \"$GO\" ]; do sleep 0.02; done\n";

  // The real converter process runs on its own; the test waits for it.
  void letTheConverterEnd() {
    // Making go releases a converter held by kWaitForGo. The test then polls up to 1000 times at
    // 10 ms for the process to end.
    folder.write("go", "");
    for (int i = 0; i < 1000 && platform::programRunning(platform::lastShellLaunch().pid); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(platform::programRunning(platform::lastShellLaunch().pid));
  }
  void waitForFile(const fs::path& file) {
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(file)) << file;
  }

  // A chosen source and destination, as the two choosers leave them.
  void choose() {
    // Short Windows paths as the choosers set them, with the long source name kept apart in
    // sourceTitle.
    controls.text3 = "E:\\clip.avi";
    controls.text4 = "E:\\OUT\\";
    conversion.sourceTitle = "clip.avi";
  }

  TempFolder folder;
  TestClock clock;
  ScriptedDialogs dialogs;
  FakeControls controls;
  // controls is declared before conversion, so it is built first and can be handed to it here.
  VideoConversion conversion{controls};
  fs::path extractorLog, packedConverter, plan, output;
};

TEST_F(VideoConversionTest, ProfileChoiceSetsThePresetWithoutRegardToCase) {
  // One after the other, each case starting from the preset the one before
  // left: every text must set its own number.
  struct Case {
    std::string chosen;
    int preset;
  } cases[] = {{"PSP", 2}, {"ipod", 3}, {"MP4", 0}, {"iPod", 3}, {"psp", 2}, {"Other", 2}, {"mp4", 0}, {"IPOD", 3}};
  conversion.convPreset = 0;
  for (const Case& c : cases) {
    // Each choice shows a message whose text is the chosen name.
    dialogs.expectMessage(c.chosen);
    conversion.Combo1_Click(c.chosen);
    EXPECT_EQ(conversion.convPreset, c.preset) << c.chosen;
    EXPECT_EQ(dialogs.shown().back().text, c.chosen);
  }
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, ChoosersGiveShortPathsAndCancelChangesNothing) {
  folder.write("E/My Videos/holiday clip.avi", "v");
  dialogs.expectOpenFile("E:\\My Videos\\holiday clip.avi");
  conversion.Command12_Click(nullptr);
  // The long chosen path is stored in its short form, while sourceTitle keeps the long file name.
  EXPECT_EQ(controls.text3, "E:\\MY7499~1\\HO8232~1.AVI");
  EXPECT_EQ(conversion.sourceTitle, "holiday clip.avi");
  EXPECT_EQ(dialogs.shown().back().text, "Select File To Convert");

  // An empty answer, as from Cancel, leaves the box as it was.
  dialogs.expectOpenFile("");
  conversion.Command12_Click(nullptr);
  EXPECT_EQ(controls.text3, "E:\\MY7499~1\\HO8232~1.AVI");

  dialogs.expectFolder("E:\\My Videos");
  conversion.Command13_Click(nullptr);
  // A chosen folder is stored short, with a trailing backslash.
  EXPECT_EQ(controls.text4, "E:\\MY7499~1\\");
  dialogs.expectFolder("");
  conversion.Command13_Click(nullptr);
  EXPECT_EQ(controls.text4, "E:\\MY7499~1\\");
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, ConvertWithoutSourceOrDestinationStartsNothing) {
  // No source at all, then a title of "ab", then a source that does not exist: each shows a
  // message and starts nothing.
  dialogs.expectMessage("Choose a video file and a destination folder first.");
  conversion.Command14_Click(nullptr);
  choose();
  conversion.sourceTitle = "ab";
  dialogs.expectMessage("Choose a video file and a destination folder first.");
  conversion.Command14_Click(nullptr);
  choose();
  controls.text3 = "E:\\gone.avi";
  dialogs.expectMessage("does not exist");
  conversion.Command14_Click(nullptr);
  EXPECT_TRUE(controls.enabled);
  EXPECT_FALSE(controls.timer);
  // Nothing was unpacked: the packed converter is copied to the temporary folder only once the
  // inputs pass.
  EXPECT_FALSE(fs::exists(folder.path() / "C/WINDOWS/Temp/conmoflz.aas"));
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, ConvertUnpacksAndStartsTheConverterThenWatchesTheOutput) {
  choose();
  // Preset 2 reaches the converter as its first parameter, -2.
  conversion.convPreset = 2;
  conversion.Command14_Click(nullptr);

  EXPECT_FALSE(controls.enabled);
  EXPECT_EQ(readFile(folder.path() / "C/WINDOWS/Temp/conmoflz.aas"), "packed converter");
  // A single two-second wait for the extractor, recorded by the test clock.
  EXPECT_EQ(clock.waits(), std::vector<unsigned long>{2000});
  const platform::ShellLaunch& launch = platform::lastShellLaunch();
  EXPECT_EQ(launch.file, "C:\\WINDOWS\\Temp\\converter\\WinAVIMp4cmd.exe");
  // Order: the preset, then -m, then -i and -o, each joined to its path with no space.
  EXPECT_EQ(launch.parameters, "-2 -m -iE:\\clip.avi -oE:\\OUT\\");
  EXPECT_EQ(launch.folder, "C:\\WINDOWS\\Temp\\converter\\");
  EXPECT_EQ(conversion.lastOutputSize, 100);
  EXPECT_TRUE(controls.progressVisible);
  // The maximum is the 1000-byte source size.
  EXPECT_EQ(controls.progressMax, 1000);
  EXPECT_EQ(controls.statuses.back(), "Converting E:\\clip.avi");
  EXPECT_TRUE(controls.timer);

  // The extractor ran in the temporary folder with the archive and password.
  EXPECT_EQ(readFile(extractorLog), (folder.path() / "C/WINDOWS/Temp").string() +
                                     "\nx\nC:\\WINDOWS\\Temp\\conmoflz.aas\n/y\n-p574821746852408e\n");

  EXPECT_EQ(conversion.outputPath(), "E:\\OUT\\clip.mp4");
  letTheConverterEnd();
  dialogs.expectMessage("Done");
  // The first tick after the converter ends with an output finishes the conversion: controls back
  // on, bar hidden, timer off and status Idle.
  conversion.fileSizeTimer_Timer();
  EXPECT_TRUE(controls.enabled);
  EXPECT_FALSE(controls.progressVisible);
  EXPECT_FALSE(controls.timer);
  EXPECT_EQ(controls.statuses.back(), "Idle");
  EXPECT_EQ(readFile(output), "new");
  // The unpacked converter folder is removed, while the archive copy stays.
  EXPECT_FALSE(fs::exists(folder.path() / "C/WINDOWS/Temp/converter"));
  EXPECT_TRUE(fs::exists(folder.path() / "C/WINDOWS/Temp/conmoflz.aas"));
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, DoneOnlyOnceTheConverterEndedAndRenamedItsPartialOutput) {
  // 3 GiB written (sparse): a size past 2 GiB moves the bar and ends the
  // conversion like any other.
  writePlan("truncate -s 3G \"$OUT.part\"\n" + std::string(kWaitForGo) + kWritesAndRenames);
  choose();
  conversion.Command14_Click(nullptr);
  waitForFile(folder.path() / "E/OUT/clip.mp4.part");
  // Three ticks with an unchanged size while the converter still runs do not end the conversion.
  for (int tick = 0; tick < 3; ++tick) conversion.fileSizeTimer_Timer();  // the size stays, the converter runs
  EXPECT_TRUE(controls.timer);
  EXPECT_EQ(conversion.lastOutputSize, 3LL << 30);
  // With the maximum at 4 GiB, the next tick can set the bar to the full 3 GiB, a value past the
  // 32-bit signed range.
  controls.progressMax = 4LL << 30;
  conversion.fileSizeTimer_Timer();
  EXPECT_EQ(controls.progressValue, 3LL << 30);

  letTheConverterEnd();
  dialogs.expectMessage("Done");
  conversion.fileSizeTimer_Timer();
  EXPECT_FALSE(controls.timer);
  EXPECT_EQ(readFile(output), "new");
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, AnEarlierOutputIsReplacedOnlyWhenTheUserAgrees) {
  folder.write("E/OUT/clip.mp4", "earlier");
  choose();
  dialogs.expectMessage("The file E:\\OUT\\clip.mp4 already exists. Replace it with the new conversion?",
                        MsgAnswer::No);
  // Answering No cancels before anything is unpacked.
  conversion.Command14_Click(nullptr);
  EXPECT_EQ(dialogs.shown().back().buttons, platform::MsgButtons::YesNo);
  EXPECT_TRUE(controls.enabled);
  EXPECT_FALSE(controls.timer);
  EXPECT_FALSE(fs::exists(folder.path() / "C/WINDOWS/Temp/conmoflz.aas"));
  EXPECT_EQ(readFile(output), "earlier");

  // Agreed: the earlier output, unchanged from tick to tick, is not taken
  // for the new one while the converter works.
  writePlan(std::string(kWaitForGo) + kWritesAndRenames);
  dialogs.expectMessage("already exists", MsgAnswer::Yes);
  conversion.Command14_Click(nullptr);
  for (int tick = 0; tick < 3; ++tick) conversion.fileSizeTimer_Timer();
  EXPECT_TRUE(controls.timer);
  EXPECT_EQ(readFile(output), "earlier");
  letTheConverterEnd();
  dialogs.expectMessage("Done");
  conversion.fileSizeTimer_Timer();
  EXPECT_EQ(readFile(output), "new");

  // A converter that fails leaves the earlier output, which is no success.
  fs::remove(folder.path() / "go");
  // The old log is removed, so the clock's poll waits for this run's extractor instead of finding
  // the last log.
  fs::remove(extractorLog);
  writePlan("exit 1\n");
  dialogs.expectMessage("already exists", MsgAnswer::Yes);
  conversion.Command14_Click(nullptr);
  letTheConverterEnd();
  // An output exists, but it is the earlier one: a converter that made none is reported as a
  // failure.
  dialogs.expectMessage("The conversion of E:\\clip.avi failed: the converter ended without making an output.");
  conversion.fileSizeTimer_Timer();
  EXPECT_EQ(readFile(output), "new");
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, AConverterThatFailsIsReportedAtTheNextTickWithItsReason) {
  // The plan makes and removes a partial output, prints a reason on stderr and exits 1. The
  // message shows the reason after the "name: " prefix.
  writePlan("printf p > \"$OUT.part\"\nrm \"$OUT.part\"\n"
            "echo 'WinAVIMp4cmd: ffmpeg failed on /v/clip.avi (exit status 1): Invalid data' >&2\nexit 1\n");
  choose();
  conversion.Command14_Click(nullptr);
  letTheConverterEnd();
  dialogs.expectMessage("The conversion of E:\\clip.avi failed: ffmpeg failed on /v/clip.avi (exit status 1): "
                        "Invalid data");
  conversion.fileSizeTimer_Timer();
  EXPECT_TRUE(controls.enabled);
  EXPECT_FALSE(controls.timer);
  EXPECT_FALSE(controls.progressVisible);

  // The extractor left no converter: it cannot be started.
  fs::remove(packedConverter);
  fs::remove(extractorLog);
  dialogs.expectMessage("The converter could not be started: File not found");
  conversion.Command14_Click(nullptr);
  EXPECT_TRUE(controls.enabled);
  EXPECT_FALSE(controls.timer);
  EXPECT_FALSE(controls.progressVisible);
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, ASourceWhoseNameWindowsCouldNotHoldConverts) {
  // The converter names the output after the source's host name.
  const std::string name = "clip: \"what?\".avi";
  folder.write("E/" + name, "v");
  output = folder.path() / "E/OUT/clip: \"what?\".mp4";
  // This converter has no plan: it writes its output at once.
  folder.write("packed/WinAVIMp4cmd.exe", "#!/bin/sh\nOUT='" + output.string() + "'\n" + kWritesAndRenames);
  dialogs.expectOpenFile("E:\\" + name);
  conversion.Command12_Click(nullptr);
  EXPECT_EQ(conversion.sourceTitle, name);
  controls.text4 = "E:\\OUT\\";
  conversion.Command14_Click(nullptr);
  EXPECT_TRUE(controls.timer);
  letTheConverterEnd();
  dialogs.expectMessage("Done");
  conversion.fileSizeTimer_Timer();
  EXPECT_EQ(readFile(output), "new");
  dialogs.verifyAllShown();
}

}  // namespace
