// The conversion workflow with a recording extractor and converter in place
// of the real ones, on the test clock.
#include "video/video_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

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

struct FakeControls : ConversionControls {
  void setControlsEnabled(bool on) override { enabled = on; }
  std::string sourceText() const override { return text3; }
  void setSourceText(const std::string& text) override { text3 = text; }
  std::string destinationText() const override { return text4; }
  void setDestinationText(const std::string& text) override { text4 = text; }
  void showProgress(long long maximum) override {
    progressVisible = true;
    progressMax = maximum;
    progressValue = 0;
  }
  long long progressMaximum() const override { return progressMax; }
  void setProgressValue(long long value) override { progressValue = value; }
  void hideProgress() override { progressVisible = false; }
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
    folder.mkdir("C/WINDOWS/Temp");
    folder.mkdir("E/OUT");
    platform::setDrives({{'C', (folder.path() / "C").string(), platform::DRIVE_FIXED},
                         {'E', (folder.path() / "E").string(), platform::DRIVE_REMOVABLE}});
    platform::setApplicationFolder("C:\\App");
    folder.write("C/App/converter.sfx", "packed converter");
    // The extractor unpacks a converter that does nothing and records its
    // own arguments; the two seconds the workflow waits for it pass once it
    // has finished.
    extractorLog = folder.path() / "extractor.log";
    packedConverter = folder.write("packed/WinAVIMp4cmd.exe", "#!/bin/sh\nexit 0\n");
    fs::permissions(packedConverter, fs::perms::owner_all);
    folder.write("C/App/plugins/DecompressionFiles/UnRAR.exe",
                 "#!/bin/sh\nmkdir -p converter\ncp '" + packedConverter.string() +
                     "' converter/ 2>/dev/null\n{ pwd; printf '%s\\n' \"$@\"; } > log.tmp\nmv log.tmp '" +
                     extractorLog.string() + "'\n");
    fs::permissions(folder.path() / "C/App/plugins/DecompressionFiles/UnRAR.exe", fs::perms::owner_all);
    clock.setOnAdvance([this](unsigned long) {
      for (int i = 0; i < 500 && !fs::exists(extractorLog); ++i) usleep(10000);
    });
    folder.write("E/clip.avi", std::string(1000, 'v'));
  }
  void TearDown() override { platform::setApplicationFolder(""); }

  // A chosen source and destination, as the two choosers leave them.
  void choose() {
    controls.text3 = "E:\\clip.avi";
    controls.text4 = "E:\\OUT\\";
    conversion.sourceTitle = "clip.avi";
  }

  TempFolder folder;
  TestClock clock;
  ScriptedDialogs dialogs;
  FakeControls controls;
  VideoConversion conversion{controls};
  fs::path extractorLog, packedConverter;
};

TEST_F(VideoConversionTest, ProfileChoiceSetsThePresetWithoutRegardToCase) {
  struct Case {
    std::string chosen;
    int preset;
  } cases[] = {{"PSP", 2}, {"psp", 2}, {"MP4", 0}, {"ipod", 3}, {"Other", 3}};
  for (const Case& c : cases) {
    conversion.convPreset = 3;
    dialogs.expectMessage(c.chosen);
    conversion.Combo1_Click(c.chosen);
    EXPECT_EQ(conversion.convPreset, c.preset) << c.chosen;
  }
  EXPECT_EQ(dialogs.shown().back().text, "Other");
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, ChoosersGiveShortPathsAndCancelChangesNothing) {
  folder.write("E/My Videos/holiday clip.avi", "v");
  dialogs.expectOpenFile("E:\\My Videos\\holiday clip.avi");
  conversion.Command12_Click(nullptr);
  EXPECT_EQ(controls.text3, "E:\\MY7499~1\\HO8232~1.AVI");
  EXPECT_EQ(conversion.sourceTitle, "holiday clip.avi");
  EXPECT_EQ(dialogs.shown().back().text, "Select File To Convert");

  dialogs.expectOpenFile("");
  conversion.Command12_Click(nullptr);
  EXPECT_EQ(controls.text3, "E:\\MY7499~1\\HO8232~1.AVI");

  dialogs.expectFolder("E:\\My Videos");
  conversion.Command13_Click(nullptr);
  EXPECT_EQ(controls.text4, "E:\\MY7499~1\\");
  dialogs.expectFolder("");
  conversion.Command13_Click(nullptr);
  EXPECT_EQ(controls.text4, "E:\\MY7499~1\\");
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, ConvertWithoutSourceOrDestinationStartsNothing) {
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
  EXPECT_FALSE(fs::exists(folder.path() / "C/WINDOWS/Temp/conmoflz.aas"));
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, ConvertUnpacksAndStartsTheConverterThenWatchesTheOutput) {
  choose();
  conversion.convPreset = 2;
  conversion.Command14_Click(nullptr);

  EXPECT_FALSE(controls.enabled);
  EXPECT_EQ(readFile(folder.path() / "C/WINDOWS/Temp/conmoflz.aas"), "packed converter");
  EXPECT_EQ(clock.waits(), std::vector<unsigned long>{2000});
  const platform::ShellLaunch& launch = platform::lastShellLaunch();
  EXPECT_EQ(launch.file, "C:\\WINDOWS\\Temp\\converter\\WinAVIMp4cmd.exe");
  EXPECT_EQ(launch.parameters, "-2 -m -iE:\\clip.avi -oE:\\OUT\\");
  EXPECT_EQ(launch.folder, "C:\\WINDOWS\\Temp\\converter\\");
  EXPECT_EQ(conversion.lastOutputSize, 100);
  EXPECT_TRUE(controls.progressVisible);
  EXPECT_EQ(controls.progressMax, 1000);
  EXPECT_EQ(controls.statuses.back(), "Converting E:\\clip.avi");
  EXPECT_TRUE(controls.timer);

  // The extractor ran in the temporary folder with the archive and password.
  EXPECT_EQ(readFile(extractorLog), (folder.path() / "C/WINDOWS/Temp").string() +
                                     "\nx\nC:\\WINDOWS\\Temp\\conmoflz.aas\n/y\n-p574821746852408e\n");

  EXPECT_EQ(conversion.outputPath(), "E:\\OUT\\clip.mp4");
  conversion.fileSizeTimer_Timer();  // nothing written yet
  EXPECT_TRUE(controls.timer);
  folder.write("E/OUT/clip.mp4.part", std::string(300, 'p'));
  conversion.fileSizeTimer_Timer();  // the partial output moves the bar only
  EXPECT_EQ(controls.progressValue, 300);
  EXPECT_EQ(conversion.lastOutputSize, 100);
  fs::rename(folder.path() / "E/OUT/clip.mp4.part", folder.path() / "E/OUT/clip.mp4");
  conversion.fileSizeTimer_Timer();
  EXPECT_EQ(conversion.lastOutputSize, 300);
  EXPECT_TRUE(controls.timer);

  dialogs.expectMessage("Done");
  conversion.fileSizeTimer_Timer();  // the same size three seconds later: done
  EXPECT_TRUE(controls.enabled);
  EXPECT_FALSE(controls.progressVisible);
  EXPECT_FALSE(controls.timer);
  EXPECT_EQ(controls.statuses.back(), "Idle");
  EXPECT_FALSE(fs::exists(folder.path() / "C/WINDOWS/Temp/converter"));
  EXPECT_TRUE(fs::exists(folder.path() / "C/WINDOWS/Temp/conmoflz.aas"));
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, AnOutputOfOneHundredBytesEndsAtOnce) {
  choose();
  conversion.Command14_Click(nullptr);
  folder.write("E/OUT/clip.mp4", std::string(100, 'o'));
  dialogs.expectMessage("Done");
  conversion.fileSizeTimer_Timer();
  EXPECT_TRUE(controls.enabled);
  dialogs.verifyAllShown();
}

TEST_F(VideoConversionTest, AConverterThatFailsIsReportedAndTheControlsComeBack) {
  // The partial output vanishes without an output: the converter gave up.
  choose();
  conversion.Command14_Click(nullptr);
  folder.write("E/OUT/clip.mp4.part", "p");
  conversion.fileSizeTimer_Timer();
  fs::remove(folder.path() / "E/OUT/clip.mp4.part");
  dialogs.expectMessage("failed: no output was made");
  conversion.fileSizeTimer_Timer();
  EXPECT_TRUE(controls.enabled);
  EXPECT_FALSE(controls.timer);

  // Nothing ever appears: a minute of ticks.
  fs::remove(extractorLog);
  conversion.Command14_Click(nullptr);
  for (int tick = 1; tick < kTicksWithoutOutput; ++tick) conversion.fileSizeTimer_Timer();
  EXPECT_FALSE(controls.enabled);
  dialogs.expectMessage("failed: no output was made");
  conversion.fileSizeTimer_Timer();
  EXPECT_TRUE(controls.enabled);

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

}  // namespace
