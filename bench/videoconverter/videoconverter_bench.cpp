// Converts a generated 640x480 video with the converter and with ffmpeg run
// directly with the same codec settings, in the same run, and prints the
// ratio: the wrapper must cost nothing beyond ffmpeg's own work.
// Usage: videoconverter_bench [seconds of video]   (best of two runs each)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../common/command_timing.h"
#include "profiles.h"

namespace fs = std::filesystem;

namespace {

// A shell word: single quotes, with each single quote inside closed, escaped
// and reopened.
std::string quote(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace

int main(int argc, char* argv[]) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  char pattern[] = "/tmp/bench-videoconverter-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const std::string source = (dir / "clip.avi").string();
  fs::create_directories(dir / "out");

  std::printf("making a %d-second 640x480 video with sound\n", seconds);
  bench::bestCommandSeconds("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=" +
                  std::to_string(seconds) + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
                  std::to_string(seconds) + " -c:v mpeg4 -q:v 3 -c:a libmp3lame -ac 2 " + quote(source),
              1);

  std::string direct = "ffmpeg -nostdin -hide_banner -loglevel error -y -i " + quote(source) +
                       " -map 0:v:0 -map '0:a:0?'";
  for (const std::string& option : videoconverter::encoderOptions(videoconverter::Profile::IPod))
    direct += " " + quote(option);
  direct += " " + quote((dir / "direct.mp4").string());  // the profile names the container
  const std::string wrapped = quote(CONVERTER_PATH) + " -3 -m " + quote("-i" + source) + " " +
                              quote("-o" + (dir / "out").string() + "/") + " > /dev/null";

  const double ffmpegTime = bench::bestCommandSeconds(direct, 2);
  const double converterTime = bench::bestCommandSeconds(wrapped, 2);
  std::printf("ffmpeg directly:   %.2f s\n", ffmpegTime);
  std::printf("WinAVIMp4cmd.exe:  %.2f s\n", converterTime);
  std::printf("ratio converter/ffmpeg: %.3f (goal <= 1.1)\n", converterTime / ffmpegTime);
  fs::remove_all(dir);
  return 0;
}
