#include "platform/qt_platform.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/media_player.h"
#include "platform/qt_media_player.h"
#include "testing/temp_folder.h"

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

// Run by the test below in a child process, with the machine's means of
// playback taken away: plays a few frames of MPEG audio, says what became
// of it and ends normally.
TEST(QtMediaPlayerTest, DISABLED_PlayInChildProcess) {
  testing::TempFolder folder;
  std::string song;
  for (int i = 0; i < 40; ++i) {
    std::string frame{char(0xFF), char(0xFB), char(0x90), char(0x00)};
    frame.resize(417, '\0');
    song += frame;
  }
  folder.write("song.mp3", song);
  setDrives({{'E', folder.path().string(), DRIVE_REMOVABLE}});
  installQtMediaPlayer();
  std::unique_ptr<MediaPlayer> player = createMediaPlayer();
  if (player->renderFile("E:\\song.mp3")) {
    std::printf("render: ok\n");
    player->run();
    waitForEvents(1500);
    player->stop();
  } else {
    std::printf("render: %s\n", player->failure.c_str());
  }
  player.reset();
  std::printf("survived\n");
  std::fflush(stdout);
}

// Qt Multimedia used to end the program with SIGSEGV when GStreamer had no
// plug-ins, or when there was no sound server: the player must refuse to
// play, with the reason, and the process must go on.
TEST(QtMediaPlayerTest, PlayWithoutPlugInsOrAudioDeviceLeavesTheProcessAlive) {
  testing::TempFolder folder;
  const QString registry = QString::fromStdString((folder.path() / "registry.bin").string());
  const QString noServer = "unix:" + QString::fromStdString((folder.path() / "no-sound-server").string());
  // Without a sound server the player refuses for want of an audio output,
  // or first for want of a backend where GStreamer's plug-ins are missing.
  const std::vector<std::string> noBackend = {"no media backend"};
  const std::vector<std::string> noOutput = {"no audio output", "no media backend"};
  struct Case {
    const char* what;
    QStringList environment;
    std::vector<std::string> failures;  // any of them
  } cases[] = {
      {"GStreamer without plug-ins",
       {"QT_MEDIA_BACKEND=gstreamer", "GST_PLUGIN_SYSTEM_PATH=", "GST_PLUGIN_SYSTEM_PATH_1_0=", "GST_PLUGIN_PATH=",
        "GST_PLUGIN_PATH_1_0=", "GST_REGISTRY=" + registry, "GST_REGISTRY_1_0=" + registry},
       noBackend},
      {"GStreamer without an audio device", {"QT_MEDIA_BACKEND=gstreamer", "PULSE_SERVER=" + noServer}, noOutput},
      {"ffmpeg without an audio device", {"QT_MEDIA_BACKEND=ffmpeg", "PULSE_SERVER=" + noServer}, noOutput},
  };
  for (const Case& c : cases) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : c.environment) environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=QtMediaPlayerTest.DISABLED_PlayInChildProcess"});
    ASSERT_TRUE(child.waitForFinished(60000)) << c.what;
    const std::string output = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.what << "\n" << output;
    EXPECT_EQ(child.exitCode(), 0) << c.what << "\n" << output;
    bool refused = false;
    for (const std::string& failure : c.failures)
      refused = refused || output.find("render: " + failure + "\nsurvived") != std::string::npos;
    EXPECT_TRUE(refused) << c.what << "\n" << output;
  }
}

}  // namespace
}  // namespace corvina::platform
