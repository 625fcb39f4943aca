// corvina-taginfo against TagLib, in the same run: the 10,000 generated MP3
// files read by one corvina-taginfo process (its whole output read and
// dropped) and by TagLib in this process (the same fields and stream facts).
// Then corvina-taginfo alone on files made to cost much: a 5 GB sparse file
// and tags declaring 256 MB, each timed with its peak memory.
// Usage: taginfo_bench (build/bench/music/taginfo_bench)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include "song_files.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr int kFiles = 10000;

struct Run {
  double seconds = 0;
  long peakKilobytes = 0;
  size_t outputBytes = 0;
};

// Runs corvina-taginfo on the files, reading all it prints.
Run taginfo(const std::vector<std::string>& files) {
  std::vector<std::string> argv = {TAGINFO_PATH};
  argv.insert(argv.end(), files.begin(), files.end());
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char buffer[65536];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) run.outputBytes += static_cast<size_t>(got);
  close(out[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

// TagLib reading what corvina-taginfo prints: the tag's texts and the
// stream's facts.
long taglib(const std::vector<std::string>& files) {
  long checksum = 0;
  for (const std::string& path : files) {
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
    const TagLib::Tag* tag = file.tag();
    checksum += long(tag->title().size() + tag->artist().size() + tag->album().size() + tag->genre().size() +
                     tag->comment().size()) +
                long(tag->year() + tag->track());
    if (const TagLib::MPEG::Properties* stream = file.audioProperties())
      checksum += stream->bitrate() + stream->sampleRate() + stream->lengthInSeconds() + stream->channels();
  }
  return checksum;
}

template <typename F>
double bestOf(int runs, F f) {
  double best = 1e100;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// A file holding `head`, grown (sparse) to `size` bytes, then `tail`.
void makeFile(const fs::path& path, const std::string& head, uintmax_t size, const std::string& tail) {
  std::ofstream(path, std::ios::binary) << head;
  fs::resize_file(path, size);
  std::ofstream(path, std::ios::binary | std::ios::app) << tail;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/bench-taginfo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  std::vector<std::string> files;
  for (int n = 0; n < kFiles; ++n) {
    const fs::path dir = root / ("F" + std::to_string(n % 10));
    fs::create_directories(dir);
    files.push_back((dir / ("S" + std::to_string(n) + ".mp3")).string());
    std::ofstream(files.back(), std::ios::binary) << bench::songFile(n);
  }

  long checksum = taglib(files);  // warms the file cache
  // Best of five rounds, the two readers taking turns, so that a busy moment
  // of the machine weighs on both alike.
  Run ours;
  double taglibTime = 1e100;
  for (int round = 0; round < 5; ++round) {
    Run run = taginfo(files);
    if (round == 0 || run.seconds < ours.seconds) ours = run;
    taglibTime = std::min(taglibTime, bestOf(1, [&] { checksum += taglib(files); }));
  }
  std::printf("files: %d\n", kFiles);
  std::printf("corvina-taginfo, one process: %.3f s (%zu bytes printed, peak %ld KB)\n", ours.seconds,
              ours.outputBytes, ours.peakKilobytes);
  std::printf("TagLib MPEG::File (tag + audio properties): %.3f s\n", taglibTime);
  std::printf("TagLib time / corvina-taginfo time: %.2f (goal: at least 2.5)\n", taglibTime / ours.seconds);

  // Costly files. Audio (the first generated song's frames) follows each.
  const std::string audio = bench::songFile(0).substr(bench::songFile(0).size() - 8 * 417);
  const std::string title = "TIT2" + bench::be32(6) + std::string(2, '\0') + std::string("\0Large", 6);
  const std::string picture = "APIC" + bench::be32(0x0F000000) + std::string(2, '\0');
  const uintmax_t declared = 10 + 0x0FFFFFFF;  // header + the largest synchsafe size, 256 MB
  struct Costly {
    const char* what;
    fs::path path;
  } costly[] = {{"5 GB sparse file, no tag", root / "huge.mp3"},
                {"tag declaring 256 MB", root / "declared.mp3"},
                {"unsynchronised tag declaring 256 MB", root / "unsynchronised.mp3"}};
  makeFile(costly[0].path, "", uintmax_t{5} << 30, "");
  makeFile(costly[1].path, std::string("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + title + picture, declared, audio);
  makeFile(costly[2].path, std::string("ID3\x03\x80\0\x7F\x7F\x7F\x7F", 10) + title + picture, declared, audio);
  std::printf("goal for each: under 0.1 s and 16 MB\n");
  for (const Costly& c : costly) {
    Run best;
    for (int i = 0; i < 3; ++i) {
      Run run = taginfo({c.path.string()});
      if (i == 0 || run.seconds < best.seconds) best = run;
    }
    std::printf("%-38s %.3f s, peak %ld KB\n", c.what, best.seconds, best.peakKilobytes);
  }
  std::printf("(checksum %ld)\n", checksum);
  fs::remove_all(root);
  return 0;
}
