// Reads the tags and stream facts of 10,000 small MP3 files (made here) with
// the music backup's readers and with TagLib, in the same run, and times the
// whole iPod scan over the same files without its fixed pauses.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include "music/load_ipod_music.h"
#include "music/mdl_id3.h"
#include "music/stream_info.h"
#include "platform/drives.h"
#include "bench_window.h"
#include "song_files.h"
#include "testing/test_clock.h"

namespace fs = std::filesystem;
using namespace corvina;

namespace {

// Each file n goes into folder F(n % kFolders): with 10,000 files in 10 folders that is 1,000 per
// folder, e.g. n = 23 lands in F03 as S23.mp3.
constexpr int kFiles = 10000;
constexpr int kFolders = 10;

template <typename F>
double bestOf(int runs, F f) {
  // Starts above any real timing so the first run always replaces it; the result is the shortest
  // of the runs' wall-clock times, and stays 1e100 when runs is 0.
  double best = 1e100;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  // The process id in the folder name keeps two runs at the same time from writing the same files.
  fs::path root = fs::temp_directory_path() / ("music-bench-" + std::to_string(::getpid()));
  std::vector<std::string> hostPaths, windowsPaths;
  for (int n = 0; n < kFiles; ++n) {
    char folder[8];
    std::snprintf(folder, sizeof folder, "F%02d", n % kFolders);
    std::string name = "S" + std::to_string(n) + ".mp3";
    fs::path dir = root / "iPod_Control" / "Music" / folder;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bench::songFile(n);
    hostPaths.push_back((dir / name).string());
    // The same file named through drive E:, the form the readers under test and the scan take,
    // while TagLib reads hostPaths.
    windowsPaths.push_back(std::string("E:\\iPod_Control\\Music\\") + folder + "\\" + name);
  }
  platform::setDrives({{'E', root.string(), platform::DRIVE_REMOVABLE}});

  // Every timed lambda adds to it and it is printed at the end; the two full readers add title
  // length plus bitrate for each file.
  long checksum = 0;
  auto ours = [&] {
    for (const std::string& path : windowsPaths) {
      music::SongTag tag;
      music::StreamInfo stream;
      music::readID3(path, tag);
      music::streamInfo(path, stream);
      checksum += long(tag.title.size()) + stream.bitrate;
    }
  };
  auto taglib = [&] {
    for (const std::string& path : hostPaths) {
      TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
      checksum += long(file.tag()->title().size()) + (file.audioProperties() ? file.audioProperties()->bitrate() : 0);
    }
  };
  auto tagsOnly = [&] {
    for (const std::string& path : windowsPaths) {
      music::SongTag tag;
      music::readID3(path, tag);
      checksum += long(tag.title.size());
    }
  };
  testing::TestClock clock;  // the scan's pauses pass at once
  size_t listed = 0;
  auto scan = [&] {
    bench::PlainWindow window;
    music::loadiPodMusic(window, "E:");
    // Printed next to kFiles to show how many of the generated files the scan listed.
    listed = window.list.rows.size();
  };

  ours();  // warm the file cache
  const double oursTime = bestOf(3, ours);
  const double taglibTime = bestOf(3, taglib);
  const double tagsTime = bestOf(3, tagsOnly);
  const double scanTime = bestOf(3, scan);

  std::printf("files: %d (listed by the scan: %zu)\n", kFiles, listed);
  std::printf("readID3 + streamInfo: %.3f s\n", oursTime);
  std::printf("TagLib MPEG::File (tag + audio properties): %.3f s\n", taglibTime);
  std::printf("TagLib time / ours: %.2f (goal: above 1)\n", taglibTime / oursTime);
  std::printf("loadiPodMusic without its pauses: %.3f s\n", scanTime);
  std::printf("readID3 alone: %.3f s\n", tagsTime);
  // Above 1, the scan costs more than reading each file's tag and stream facts once.
  std::printf("scan / (readID3 + streamInfo): %.2f (goal: below 2)\n", scanTime / oursTime);
  std::printf("scan / readID3 alone: %.2f\n", scanTime / tagsTime);
  std::printf("(checksum %ld)\n", checksum);
  fs::remove_all(root);
  return 0;
}
