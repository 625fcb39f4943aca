// The converter program run for real on short videos made by ffmpeg, checked
// with ffprobe; its command line and failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "command_line.h"
#include "platform/converter_output_naming.h"

namespace fs = std::filesystem;
using namespace videoconverter;

namespace {

// Holds a child's exit code and everything it printed. The status stays -1 when the pipe could not
// be opened or the child did not exit normally, for instance when a signal killed it.
struct Outcome {
  int status = -1;
  std::string output;
};

// Runs the command through sh and appends 2>&1, so the output holds stderr and stdout together in
// the order they were written. It reads until EOF before pclose, then decodes the wait status with
// WIFEXITED and WEXITSTATUS.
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

// Makes one sh word out of any text. Each embedded ' becomes '\'' (close, escaped quote, reopen),
// so it's turns into 'it'\''s'. Spaces, colons and double quotes pass through literally.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name holds the pid and the test name, so concurrent test processes and tests
    // never share files. remove_all first clears anything a crashed earlier run left under the
    // same name.
    dir = fs::temp_directory_path() / ("videoconverter-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A clip of test pattern and tone: MPEG-4 Part 2 video and MP3 sound in AVI.
  // The sample aspect ratio, when given, makes its pixels non-square.
  fs::path makeClip(const std::string& name, int width, int height, double seconds, int rate = 25,
                    const std::string& sampleAspect = "") {
    // Every path handed to ffmpeg or ffprobe gets a "file:" prefix. Without it, a name with a
    // colon, such as "wide: \"dvd\"?.avi", could be read as a protocol.
    fs::path clip = dir / name;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string time = std::to_string(seconds);
    Outcome made = run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size + ":rate=" +
                       std::to_string(rate) + ":duration=" + time +
                       " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + time +
                       (sampleAspect.empty() ? "" : " -vf setsar=" + sampleAspect) +
                       " -c:v mpeg4 -c:a libmp3lame -ac 2 " + quote("file:" + clip.string()));
    // This is an EXPECT, not an ASSERT, because gtest's ASSERT macros only work in functions
    // returning void.
    EXPECT_EQ(made.status, 0) << made.output;
    return clip;
  }

  std::string probe(const fs::path& file, const std::string& stream, const std::string& entries) {
    return run("ffprobe -v error -select_streams " + stream + " -show_entries " + entries +
               " -of default=noprint_wrappers=1 " + quote("file:" + file.string()))
        .output;
  }

  // A field of the first H.264 sequence parameter set, as ffmpeg's header
  // trace prints it ("max_num_ref_frames   010 = 1"); -1 when absent.
  int sequenceParameter(const fs::path& file, const std::string& name) {
    const std::string trace = run("ffmpeg -nostdin -hide_banner -i " + quote("file:" + file.string()) +
                                  " -map 0:v:0 -c copy -bsf:v trace_headers -f null -")
                                  .output;
    // The spaces on both sides make the search match the whole field name and not a longer name
    // containing it. In "max_num_ref_frames   010 = 1", stoi reads the 1 after " = " and stops at
    // the line end.
    const size_t at = trace.find(" " + name + " ");
    if (at == std::string::npos) return -1;
    const size_t equals = trace.find(" = ", at);
    return std::stoi(trace.substr(equals + 3));
  }

  double duration(const fs::path& file) {
    // csv=p=0 prints the bare number of seconds, which stod parses.
    return std::stod(run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quote("file:" + file.string())).output);
  }

  Outcome convert(const std::string& profile, const fs::path& source, const std::string& env = "") {
    // A non-empty env such as "CORVINA_FFMPEG='…'" comes before the program, so sh sets it for
    // this one command only. The destination ends in "/" and, like the source, is glued to its
    // flag inside a single quoted word.
    return run(env + " " + quote(CONVERTER_PATH) + " " + profile + " -m " + quote("-i" + source.string()) + " " +
               quote("-o" + (dir / "out").string() + "/"));
  }

  fs::path dir;
};

// Only the last three characters are replaced, whatever the extension's length. That is why
// "movie.mpeg" keeps its extra "m".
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
  // ASSERT stops at the first case whose success flag differs. Printing args[0] and the error
  // shows which case it was.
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

// key=value lines of ffprobe as a table.
std::map<std::string, std::string> fields(const std::string& text) {
  // Lines without '=' are skipped, and a repeated key keeps its last value.
  std::map<std::string, std::string> table;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) table[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return table;
}

// Turns ffprobe's frame rate fraction into a number: "30000/1001" gives about 29.97.
double rate(const std::string& fraction) {
  const size_t slash = fraction.find('/');
  return std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

// The "iPod" profile must give what a fifth-generation iPod plays, whatever
// the source: fast, anamorphic, larger than the screen, or of an odd name.
TEST_F(ConverterTest, IPodProfilePlaysOnAFifthGenerationIPod) {
  // outWidth and outHeight follow the iPod filter chain. For example, 720x480 at 32/27 first
  // widens to trunc(720*32/27) = 853x480. It then fits inside 640x480 while keeping its shape,
  // giving 640x360. 3840x2160 likewise becomes 640x360, and 800x600 becomes 640x480.
  struct Case {
    std::string name;
    int width, height, rate;
    double seconds;
    std::string sampleAspect;
    int outWidth, outHeight;
  } cases[] = {
      {"sixty fps.avi", 320, 240, 60, 1, "", 320, 240},
      {"wide: \"dvd\"?.avi", 720, 480, 25, 1, "32/27", 640, 360},  // 16:9 stored in 720x480
      {"uhd.avi", 3840, 2160, 30, 0.3, "", 640, 360},
      {"svga.avi", 800, 600, 25, 1, "", 640, 480},
  };
  // The atom the ipod muxer adds to the video's sample description.
  const std::string ipodUuid("uuid\x6b\x68\x40\xf2\x5f\x24\x4f\xc5\xba\x39\xa5\x1b\xcf\x03\x23\xf3", 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path clip = makeClip(c.name, c.width, c.height, c.seconds, c.rate, c.sampleAspect);
    Outcome converted = convert("-3", clip);
    ASSERT_EQ(converted.status, 0) << converted.output;
    fs::path output = dir / "out" / outputFileName(c.name);
    ASSERT_TRUE(fs::exists(output));
    // A successful run must have renamed the partial file, not left it beside the output.
    EXPECT_FALSE(fs::exists(dir / "out" / partialFileName(outputFileName(c.name))));

    auto video = fields(probe(output, "v:0",
                              "stream=codec_name,profile,level,width,height,sample_aspect_ratio,r_frame_rate,"
                              "avg_frame_rate,has_b_frames,bit_rate"));
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["profile"], "Constrained Baseline");
    EXPECT_EQ(video["level"], "30");
    // ffprobe does not tell the reference frames; ffmpeg's header trace does.
    EXPECT_EQ(sequenceParameter(output, "max_num_ref_frames"), 1);
    EXPECT_EQ(video["has_b_frames"], "0");
    EXPECT_EQ(video["sample_aspect_ratio"], "1:1");
    EXPECT_EQ(std::stoi(video["width"]), c.outWidth);
    EXPECT_EQ(std::stoi(video["height"]), c.outHeight);
    // Taking the larger of the two rates means neither may exceed 30. The 60 fps source must come
    // out at exactly 30.
    const double fps = std::max(rate(video["r_frame_rate"]), rate(video["avg_frame_rate"]));
    EXPECT_LE(fps, 30.0);
    EXPECT_NEAR(fps, std::min(c.rate, 30), 0.01);
    // Level 3.0: at most 1,620 macroblocks a frame and 40,500 a second.
    const int macroblocks = (c.outWidth + 15) / 16 * ((c.outHeight + 15) / 16);
    EXPECT_LE(macroblocks, 1620);
    EXPECT_LE(macroblocks * fps, 40500.0);
    // This bound matches the -maxrate 1500k the profile asks for.
    EXPECT_LE(std::stol(video["bit_rate"]), 1500000);

    auto audio = fields(probe(output, "a:0", "stream=codec_name,profile,channels,sample_rate,bit_rate"));
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["profile"], "LC");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_LE(std::stoi(audio["sample_rate"]), 48000);
    EXPECT_LE(std::stol(audio["bit_rate"]), 160000);

    // The brand is four characters, with a trailing space.
    EXPECT_EQ(fields(probe(output, "v:0", "format_tags=major_brand"))["TAG:major_brand"], "M4V ");
    std::ifstream in(output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The uuid atom is found by scanning the output's raw bytes, since ffprobe does not report it.
    EXPECT_NE(bytes.find(ipodUuid), std::string::npos);
    // Capping the frame rate must not change the length: the output stays within 0.1 s of the
    // source.
    EXPECT_NEAR(duration(output), duration(clip), 0.1);
  }
}

TEST_F(ConverterTest, PspAndMp4Profiles) {
  fs::path clip = makeClip("small clip.avi", 320, 240, 1);
  Outcome psp = convert("-2", clip);
  ASSERT_EQ(psp.status, 0) << psp.output;
  // Both profiles produce the same output name, so the MP4 run below replaces the PSP file at this
  // path.
  fs::path output = dir / "out" / "small clip.mp4";
  EXPECT_EQ(probe(output, "v:0", "stream=codec_name,profile,width,height"),
            "codec_name=h264\nprofile=Main\nwidth=480\nheight=272\n");
  EXPECT_EQ(probe(output, "a:0", "stream=codec_name"), "codec_name=aac\n");

  Outcome mp4 = convert("-0", clip);
  ASSERT_EQ(mp4.status, 0) << mp4.output;
  EXPECT_EQ(probe(output, "v:0", "stream=codec_name,width,height"), "codec_name=h264\nwidth=320\nheight=240\n");
  // The tolerance is one frame at 25 fps plus 0.03 s of slack.
  EXPECT_NEAR(duration(output), duration(clip), 1.0 / 25 + 0.03);
}

TEST_F(ConverterTest, FailuresExitOneAndLeaveNoOutput) {
  fs::path clip = makeClip("clip.avi", 160, 120, 1);
  // A file with a video's extension but text for content, which ffmpeg cannot decode.
  std::ofstream(dir / "broken.avi") << "not a video at all";

  Outcome missing = convert("-3", dir / "missing.avi");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("source file not found"), std::string::npos) << missing.output;

  Outcome broken = convert("-3", dir / "broken.avi");
  EXPECT_EQ(broken.status, 1) << broken.output;

  // ffmpeg that fails after writing part of its output.
  fs::path failing = dir / "failing-ffmpeg";
  std::ofstream(failing) << "#!/bin/sh\nfor last; do :; done\necho partial > \"${last#file:}\"\n"
                           "echo 'first complaint' >&2\necho 'Invalid data found' >&2\nexit 1\n";
  fs::permissions(failing, fs::perms::owner_all);
  Outcome failed = convert("-3", clip, "CORVINA_FFMPEG=" + quote(failing.string()));
  EXPECT_EQ(failed.status, 1);
  // One line, ending in what ffmpeg said last.
  EXPECT_EQ(failed.output, "WinAVIMp4cmd: ffmpeg failed on " + clip.string() +
                               " (exit status 1): Invalid data found\n");

  // A program path that cannot be executed must fail before any output is made.
  Outcome absent = convert("-3", clip, "CORVINA_FFMPEG=/nonexistent/ffmpeg");
  EXPECT_EQ(absent.status, 1);
  EXPECT_NE(absent.output.find("cannot start"), std::string::npos) << absent.output;

  // After all four failures, none left an output or a partial file behind.
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(ConverterTest, NoArgumentsPrintsUsage) {
  // With no arguments, main writes the usage to stderr and exits 1. It still shows up here because
  // run merges stderr into the output.
  Outcome bare = run(quote(CONVERTER_PATH));
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.output.find("usage: WinAVIMp4cmd.exe"), std::string::npos);
}

}  // namespace
