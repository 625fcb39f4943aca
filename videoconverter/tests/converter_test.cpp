// The converter program run for real on short videos made by ffmpeg, checked
// with ffprobe; its command line and failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_line.h"
#include "platform/converter_output_naming.h"

namespace fs = std::filesystem;
using namespace videoconverter;

namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome run(const std::string& command) {
  Outcome result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string quote(const std::string& text) { return "'" + text + "'"; }

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("videoconverter-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A clip of test pattern and tone: MPEG-4 Part 2 video and MP3 sound in AVI.
  fs::path makeClip(const std::string& name, int width, int height, double seconds) {
    fs::path clip = dir / name;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    Outcome made = run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size + ":rate=25:duration=" +
                   std::to_string(seconds) + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
                   std::to_string(seconds) + " -c:v mpeg4 -c:a libmp3lame -ac 2 " + quote(clip.string()));
    EXPECT_EQ(made.status, 0) << made.output;
    return clip;
  }

  std::string probe(const fs::path& file, const std::string& stream, const std::string& entries) {
    return run("ffprobe -v error -select_streams " + stream + " -show_entries " + entries +
               " -of default=noprint_wrappers=1 " + quote(file.string()))
        .output;
  }

  double duration(const fs::path& file) {
    return std::stod(run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quote(file.string())).output);
  }

  Outcome convert(const std::string& profile, const fs::path& source, const std::string& env = "") {
    return run(env + " " + quote(CONVERTER_PATH) + " " + profile + " -m " + quote("-i" + source.string()) + " " +
               quote("-o" + (dir / "out").string() + "/"));
  }

  fs::path dir;
};

TEST(ConverterNaming, OutputReplacesTheLastThreeCharacters) {
  EXPECT_EQ(outputFileName("clip.avi"), "clip.mp4");
  EXPECT_EQ(outputFileName("movie.mpeg"), "movie.mmp4");  // as the desktop program forms it
  EXPECT_EQ(outputFileName("a.mp4"), "a.mp4");
  EXPECT_EQ(partialFileName("clip.mp4"), "clip.mp4.part");
}

TEST(ConverterCommandLine, Cases) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    Profile profile;
    std::string source, destination, error;
  } cases[] = {
      {{"-3", "-m", "-iC:\\V\\clip.avi", "-oD:\\OUT\\"}, true, Profile::IPod, "C:\\V\\clip.avi", "D:\\OUT\\", ""},
      {{"-2", "-m", "-i/tmp/a b.avi", "-o/tmp"}, true, Profile::Psp, "/tmp/a b.avi", "/tmp", ""},
      {{"-0", "-iX", "-oY"}, true, Profile::Mp4, "X", "Y", ""},
      {{"-1", "-iX", "-oY"}, false, Profile::IPod, "", "", "unknown profile -1 (0 MP4, 2 PSP, 3 iPod)"},
      {{"-3", "-oY"}, false, Profile::IPod, "", "", "no source file (-i<file>)"},
      {{"-3", "-iX"}, false, Profile::IPod, "", "", "no destination folder (-o<folder>)"},
      {{"-3", "-i", "-oY"}, false, Profile::IPod, "", "", "unknown argument: -i"},
      {{"-3", "-x", "-iX", "-oY"}, false, Profile::IPod, "", "", "unknown argument: -x"},
  };
  for (const Case& c : cases) {
    Request request;
    std::string error;
    ASSERT_EQ(parseCommandLine(c.args, request, error), c.ok) << c.args[0] << " " << error;
    if (c.ok) {
      EXPECT_EQ(request.profile, c.profile);
      EXPECT_EQ(request.source, c.source);
      EXPECT_EQ(request.destination, c.destination);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST_F(ConverterTest, IPodProfileIsBaselineH264WithinVgaAndAacStereo) {
  fs::path clip = makeClip("clip.avi", 800, 600, 2);
  Outcome converted = convert("-3", clip);
  ASSERT_EQ(converted.status, 0) << converted.output;
  fs::path output = dir / "out" / "clip.mp4";
  ASSERT_TRUE(fs::exists(output));
  EXPECT_FALSE(fs::exists(dir / "out" / "clip.mp4.part"));
  EXPECT_EQ(probe(output, "v:0", "stream=codec_name,profile,width,height"),
            "codec_name=h264\nprofile=Constrained Baseline\nwidth=640\nheight=480\n");
  EXPECT_EQ(probe(output, "a:0", "stream=codec_name,profile,channels"), "codec_name=aac\nprofile=LC\nchannels=2\n");
  EXPECT_NEAR(duration(output), duration(clip), 1.0 / 25 + 0.03);
}

TEST_F(ConverterTest, PspAndMp4Profiles) {
  fs::path clip = makeClip("small clip.avi", 320, 240, 1);
  Outcome psp = convert("-2", clip);
  ASSERT_EQ(psp.status, 0) << psp.output;
  fs::path output = dir / "out" / "small clip.mp4";
  EXPECT_EQ(probe(output, "v:0", "stream=codec_name,profile,width,height"),
            "codec_name=h264\nprofile=Main\nwidth=480\nheight=272\n");
  EXPECT_EQ(probe(output, "a:0", "stream=codec_name"), "codec_name=aac\n");

  Outcome mp4 = convert("-0", clip);
  ASSERT_EQ(mp4.status, 0) << mp4.output;
  EXPECT_EQ(probe(output, "v:0", "stream=codec_name,width,height"), "codec_name=h264\nwidth=320\nheight=240\n");
  EXPECT_NEAR(duration(output), duration(clip), 1.0 / 25 + 0.03);
}

TEST_F(ConverterTest, FailuresExitOneAndLeaveNoOutput) {
  fs::path clip = makeClip("clip.avi", 160, 120, 1);
  std::ofstream(dir / "broken.avi") << "not a video at all";

  Outcome missing = convert("-3", dir / "missing.avi");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("source file not found"), std::string::npos) << missing.output;

  Outcome broken = convert("-3", dir / "broken.avi");
  EXPECT_EQ(broken.status, 1) << broken.output;

  // ffmpeg that fails after writing part of its output.
  fs::path failing = dir / "failing-ffmpeg";
  std::ofstream(failing) << "#!/bin/sh\nfor last; do :; done\necho partial > \"$last\"\nexit 1\n";
  fs::permissions(failing, fs::perms::owner_all);
  Outcome failed = convert("-3", clip, "CORVINA_FFMPEG=" + quote(failing.string()));
  EXPECT_EQ(failed.status, 1);

  Outcome absent = convert("-3", clip, "CORVINA_FFMPEG=/nonexistent/ffmpeg");
  EXPECT_EQ(absent.status, 1);
  EXPECT_NE(absent.output.find("cannot start"), std::string::npos) << absent.output;

  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(ConverterTest, NoArgumentsPrintsUsage) {
  Outcome bare = run(quote(CONVERTER_PATH));
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.output.find("usage: WinAVIMp4cmd.exe"), std::string::npos);
}

}  // namespace
