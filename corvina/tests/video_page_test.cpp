// Converting a real video through the Other page: the real extractor unpacks
// the real converter from converter.sfx, the converter runs ffmpeg, and the
// page's timer sees the output complete.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <filesystem>

#include "controls/xp_progress_bar.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "ui_fixture.h"
#include "video/video_page.h"

namespace fs = std::filesystem;
using namespace corvina;
using namespace corvina::testing;

namespace {

// Runs a shell command and returns all it wrote to standard output, or an empty string when the
// pipe cannot be opened. The status from pclose is ignored, so a failing command shows only as
// missing or short output.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

class VideoPageTest : public MainWindowFixture {};

TEST_F(VideoPageTest, ConvertsAVideoForTheIPodThroughTheButtons) {
  ASSERT_TRUE(start());
  // APP_BUILD_DIR is a path fixed at build time; the tools are copied into the fixture's
  // application folder.
  fs::copy_file(APP_BUILD_DIR "/converter.sfx", folder.path() / "app/converter.sfx");
  folder.mkdir("app/plugins/DecompressionFiles");
  fs::copy_file(APP_BUILD_DIR "/plugins/DecompressionFiles/UnRAR.exe",
                folder.path() / "app/plugins/DecompressionFiles/UnRAR.exe");

  // A two-second clip with sound, in a folder and under a name with blanks
  // and characters Windows names cannot hold.
  fs::path clip = folder.mkdir("My Videos") / "summer clip: \"best?\".avi";
  // The lavfi inputs generate a 320x240 test picture at 25 fps and a 440 Hz tone, each two seconds
  // long. The single quotes keep the shell from splitting the name at its blanks, and the "file:"
  // prefix keeps ffmpeg from reading the colon in the name as a protocol.
  run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i "
      "sine=frequency=440:duration=2 -c:v mpeg4 -c:a libmp3lame -ac 2 'file:" + clip.string() + "'");
  // Fails here when ffmpeg could not make the clip, since run() reports no errors.
  ASSERT_TRUE(fs::exists(clip));
  folder.mkdir("Out Folder");
  const std::string videos = platform::toWindowsPath((folder.path() / "My Videos").string());
  const std::string out = platform::toWindowsPath((folder.path() / "Out Folder").string());

  // The open-file dialog answers with the clip's Windows path under the fixture's drive mapping.
  dialogs.expectOpenFile(videos + "\\summer clip: \"best?\".avi");
  window->Command12->click();
  // Text3 must show the chosen file without a blank, although both the folder and the file name
  // contain blanks.
  EXPECT_EQ(window->Text3->text().toStdString().find(' '), std::string::npos);
  dialogs.expectFolder(out);
  window->Command13->click();
  // The output folder ends with a backslash, so a file name can follow it directly.
  EXPECT_EQ(window->Text4->text().back(), '\\');
  dialogs.expectMessage("iPod");
  // The message raised by choosing the first preset is scripted before the signal fires.
  emit window->Combo1->activated(0);

  window->Command14->click();
  // Convert stays disabled while the conversion runs; the loop below waits for it to come back.
  EXPECT_FALSE(window->Command14->isEnabled());
  EXPECT_TRUE(window->ProgressBar1->isVisible());
  // The bar's maximum is the input clip's size in bytes.
  EXPECT_EQ(window->ProgressBar1->Max(), static_cast<int>(fs::file_size(clip)));

  // The timer ticks every three seconds until the output stops growing.
  dialogs.expectMessage("Done");
  // At most 600 waits of 200 ms, two minutes in all, each letting Qt run the page's timer and
  // other events.
  for (int i = 0; i < 600 && !window->Command14->isEnabled(); ++i) platform::waitForEvents(200);
  ASSERT_TRUE(window->Command14->isEnabled());
  dialogs.verifyAllShown();

  const fs::path output = folder.path() / "Out Folder" / "summer clip: \"best?\".mp4";
  ASSERT_TRUE(fs::exists(output));
  // The folder the converter was unpacked into is gone after the run.
  EXPECT_FALSE(fs::exists(platform::resolveHostPath("C:\\WINDOWS\\Temp\\converter")));
  // H.264 Constrained Baseline at the clip's 320x240.
  EXPECT_EQ(run("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,profile,width,height "
                "-of default=noprint_wrappers=1 'file:" + output.string() + "'"),
            "codec_name=h264\nprofile=Constrained Baseline\nwidth=320\nheight=240\n");
  // Sound converted to two-channel AAC.
  EXPECT_EQ(run("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,channels "
                "-of default=noprint_wrappers=1 'file:" + output.string() + "'"),
            "codec_name=aac\nchannels=2\n");
  const double seconds =
      std::stod(run("ffprobe -v error -show_entries format=duration -of csv=p=0 'file:" + output.string() + "'"));
  // The duration may differ from the two seconds by one frame at 25 fps plus 30 ms.
  EXPECT_NEAR(seconds, 2.0, 1.0 / 25 + 0.03);
}

}  // namespace
