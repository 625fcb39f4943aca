// "Copy All" of 8,000 songs into one folder against plain copies of the same
// files in the same run. Windows finds names without regard to case, so each
// new name used to list the whole folder: the export grew with the square of
// the songs. Goal: export / plain copies at most 1.2.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "music/export_songs.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "bench_window.h"

namespace fs = std::filesystem;
using namespace corvina;

namespace {

constexpr int kSongs = 8000;

// Chooses the export folder and takes note of the completion message.
class BenchDialogs : public platform::Dialogs {
 public:
  platform::MsgAnswer messageBox(const std::string& text, platform::MsgButtons, platform::MsgIcon,
                                 const std::string&) override {
    lastMessage = text;
    return platform::MsgAnswer::OK;
  }
  std::optional<std::string> openFile(const platform::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const platform::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> chooseFolder(const std::string&) override { return "C:\\out"; }
  std::string lastMessage;
};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Time {
  double wall = 1e100, cpu = 1e100;  // the best of the runs
};

// Times one run into a fresh, empty folder: wall clock, and the processor
// time (user and system), which other work on the machine disturbs less.
template <typename F>
void timed(Time& best, const fs::path& out, F f) {
  fs::remove_all(out);
  fs::create_directories(out);
  const double cpu = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  f();
  best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  best.cpu = std::min(best.cpu, cpuSeconds() - cpu);
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("export-bench-" + std::to_string(::getpid()));
  const fs::path music = root / "ipod" / "iPod_Control" / "Music" / "F00";
  const fs::path out = root / "computer" / "out";
  fs::create_directories(music);
  bench::PlainWindow window;
  std::vector<fs::path> sources;
  std::vector<std::string> names;
  const std::string audio(4096, 'a');
  for (int n = 0; n < kSongs; ++n) {
    const std::string file = "S" + std::to_string(n) + ".mp3";
    std::ofstream(music / file, std::ios::binary) << audio;
    sources.push_back(music / file);
    const std::string title = "Song number " + std::to_string(n);
    const std::string track = std::to_string(n % 20 + 1) + "/20";
    window.list.addRow({title, "Artist", "Album", "", "E:\\iPod_Control\\Music\\F00\\" + file, track});
    names.push_back(music::cleanFileName(track) + " " + title + ".mp3");
  }
  window.list.selected = 0;
  platform::setDrives({{'E', (root / "ipod").string(), platform::DRIVE_REMOVABLE},
                       {'C', (root / "computer").string(), platform::DRIVE_FIXED}});
  BenchDialogs dialogs;
  platform::setDialogs(&dialogs);

  // The two take turns, so that both meet the file system in the same state
  // (a folder that has just lost 8,000 files is slower to fill).
  Time plain, exported;
  for (int run = 0; run < 7; ++run) {
    timed(plain, out, [&] {
      for (int n = 0; n < kSongs; ++n) fs::copy_file(sources[n], out / names[n]);
    });
    timed(exported, out, [&] { music::exportSongs(window, "ALL"); });
  }
  size_t written = 0;
  for (const auto& entry : fs::directory_iterator(out)) written += entry.is_regular_file();

  std::printf("songs: %d into one folder (files written: %zu, \"%s\")\n", kSongs, written, dialogs.lastMessage.c_str());
  std::printf("plain copies: %.3f s (processor time %.3f s)\n", plain.wall, plain.cpu);
  std::printf("Copy All: %.3f s (processor time %.3f s)\n", exported.wall, exported.cpu);
  std::printf("Copy All / plain copies: %.2f, in processor time %.2f (goal: at most 1.2)\n",
              exported.wall / plain.wall, exported.cpu / plain.cpu);
  platform::setDialogs(nullptr);
  fs::remove_all(root);
  return 0;
}
