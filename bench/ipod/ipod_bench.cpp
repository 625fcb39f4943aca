// The music database library against libgpod and against the disk, each
// measure in a fresh process (peak memory is that process's maximum resident
// set), the best of five rounds:
//
//  - open + change one title + flush, against the floor of writing the same
//    bytes: dd conv=fsync to a temporary file, renamed over the old one, the
//    folder synced;
//  - open + read title, artist, album, genre, composer, comment and location
//    of every track (what the remote browser does), against libgpod's parse
//    of the same file, in time and in peak memory;
//  - reading the file into memory and mapping it, with every page touched
//    (the mapping is what the library gave up so that a shortened file
//    cannot kill the process), and copying its tracks into a memory file
//    (as the library does) and walking their data objects: the least that
//    an open keeping its own copy does, printed as the best ratios it
//    allows;
//  - the first open and read after 20 s of idling, once each, against
//    libgpod's after as long: what a user meets, where the best of five
//    hides costs such as the system making room for large pages;
//  - all of it at 5,000, 50,000 and 200,000 tracks, per track.
//
//   ipod_bench [work folder [tracks...]]
//                              (default /tmp/ipod-bench and 5,000, 50,000
//                               and 200,000 tracks; the databases are made
//                               there once, by libgpod, and kept: the first
//                               run takes minutes)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ipod.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Run {
  std::string out;
  long peak_kb = 0;
};

// Runs a program, collecting its standard output and its peak memory.
Run run(const std::vector<std::string> &args) {
  int pipefd[2];
  if (pipe(pipefd) != 0) exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipefd[1]);
  Run r;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, (size_t)n);
  close(pipefd[0]);
  int status = 0;
  struct rusage usage;
  wait4(pid, &status, 0, &usage);
  r.peak_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "failed: %s\n", args[0].c_str());
    exit(1);
  }
  return r;
}

double value_after(const std::string &out, const char *key) {
  const char *p = strstr(out.c_str(), key);
  return p ? atof(p + strlen(key)) : -1;
}

void quiet(void *, const char *, va_list) {}

std::string self_path;

const int read_tags[] = {IPOD_TITLE, IPOD_ARTIST, IPOD_ALBUM, IPOD_GENRE, IPOD_COMPOSER, IPOD_COMMENT, IPOD_LOCATION};

uint32_t le32(const unsigned char *b) { return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24; }

// The size of the tracks' data set (type 1) and its place in the file; 0 if
// there is none.
size_t tracks_data_set(int fd, off_t *at) {
  unsigned char b[16];
  if (pread(fd, b, 12, 0) != 12) return 0;
  for (*at = le32(b + 4); pread(fd, b, 16, *at) == 16 && !memcmp(b, "mhsd", 4); *at += le32(b + 8))
    if (le32(b + 12) == 1) return le32(b + 8);
  return 0;
}

// Visits the header of every track and of each of its data objects in a
// tracks' data set, as any reader that reaches the texts must, and adds up
// their types.
unsigned long walk_tracks(const unsigned char *p, size_t size) {
  unsigned long sum = 0;
  size_t at = le32(p + 4);  // past the data set's header, at the track list
  if (at + 12 > size) return 0;
  uint32_t tracks = le32(p + at + 8);
  at += le32(p + at + 4);
  for (uint32_t t = 0; t < tracks && at + 16 <= size; t++) {
    uint32_t objects = le32(p + at + 12);
    size_t next = at + le32(p + at + 8), object = at + le32(p + at + 4);
    for (uint32_t k = 0; k < objects && object + 16 <= next && next <= size; k++) {
      sum += le32(p + object + 12);
      object += le32(p + object + 8);
    }
    at = next;
  }
  return sum;
}

// Child modes: measure one thing in this fresh process.
int child(const char *mode, const char *root) {
  ipod_error_set_func(quiet, nullptr);
  auto start = std::chrono::steady_clock::now();
  if (!strcmp(mode, "mapped") || !strcmp(mode, "read") || !strcmp(mode, "copied")) {
    // The file alone: mapped or read into memory with every page touched,
    // or its tracks copied into a memory file and walked.
    std::string db = std::string(root) + "/iPod_Control/iTunes/iTunesDB";
    int fd = open(db.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 1;
    size_t size = (size_t)st.st_size;
    unsigned long sum = 0;
    if (!strcmp(mode, "mapped")) {
      auto *p = static_cast<const unsigned char *>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
      if (p == MAP_FAILED) return 1;
      for (size_t i = 0; i < size; i += 4096) sum += p[i];
    } else if (!strcmp(mode, "copied")) {
      // Only the tracks' data set, the least that an open listing the
      // tracks must have.
      off_t from = 0;
      size = tracks_data_set(fd, &from);
      int memory = memfd_create("copy", MFD_CLOEXEC);
      if (size == 0 || memory < 0 || ftruncate(memory, (off_t)size) != 0) return 1;
      for (off_t end = from + (off_t)size; from < end;)
        if (sendfile(memory, fd, &from, (size_t)(end - from)) <= 0) return 1;
      auto *p = static_cast<const unsigned char *>(mmap(nullptr, size, PROT_READ, MAP_SHARED, memory, 0));
      if (p == MAP_FAILED) return 1;
#ifdef MADV_POPULATE_READ
      madvise(const_cast<unsigned char *>(p), size, MADV_POPULATE_READ);
#endif
      sum = walk_tracks(p, size);
    } else {
      // As the library reads it: into one block.
      auto *p = static_cast<unsigned char *>(malloc(size));
      for (size_t done = 0; done < size;) {
        ssize_t n = ::read(fd, p + done, size - done);
        if (n <= 0) return 1;
        done += (size_t)n;
      }
      for (size_t i = 0; i < size; i += 4096) sum += p[i];
    }
    printf("time %.6f sum %lu\n", seconds_since(start), sum);
    return 0;
  }
  ipod_t ipod = ipod_new(root);
  if (!ipod) return 1;
  if (!strcmp(mode, "browse")) {
    ipod_string s = nullptr;
    unsigned long bytes = 0;
    uint32_t count = ipod_track_count(ipod);
    for (uint32_t i = 0; i < count; i++) {
      ipod_track_t t = ipod_track_get_by_index(ipod, (int)i);
      for (int tag : read_tags) {
        s = ipod_track_get_text(t, tag, s);
        bytes += s ? strlen(s) : 0;
      }
      ipod_track_free(t);
    }
    if (s) ipod_string_free(s);
    printf("time %.6f tracks %u bytes %lu\n", seconds_since(start), count, bytes);
    return 0;  // freeing the tree is not part of the measure
  }
  ipod_track_t t = ipod_track_get_by_index(ipod, 0);
  ipod_track_set_text(t, IPOD_TITLE, "Changed title");
  ipod_track_free(t);
  if (ipod_flush(ipod) != 0) return 1;
  printf("time %.6f\n", seconds_since(start));
  return 0;
}

// The floor for writing the database: dd with fsync to a temporary file,
// renamed over the old one, the folder synced.
double write_floor(const std::string &source, const std::string &folder) {
  std::string target = folder + "/iTunesDB", temp = folder + "/iTunesDB.dd";
  auto start = std::chrono::steady_clock::now();
  run({"/bin/dd", "if=" + source, "of=" + temp, "bs=1M", "conv=fsync", "status=none"});
  if (rename(temp.c_str(), target.c_str()) != 0) exit(1);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  fsync(fd);
  close(fd);
  return seconds_since(start);
}

// A database of `tracks` tracks: libgpod's own for up to 50,000; larger
// ones repeat the 50,000 tracks with new titles (written by the library, as
// libgpod would take many minutes).
std::string database_of(const std::string &work, int tracks) {
  std::string file = work + "/iTunesDB." + std::to_string(tracks);
  struct stat st;
  if (stat(file.c_str(), &st) == 0) return file;
  if (tracks <= 50000) {
    printf("making a %d-track database with libgpod (minutes)...\n", tracks);
    fflush(stdout);
    run({GPOD_HELPER, "make", file, std::to_string(tracks), std::to_string(tracks / 250), "50"});
    return file;
  }
  std::string base = database_of(work, 50000);
  std::string root = work + "/grow";
  std::string folder = root + "/iPod_Control/iTunes";
  run({"/bin/mkdir", "-p", folder});
  run({"/bin/cp", base, folder + "/iTunesDB"});
  printf("making a %d-track database from the 50,000...\n", tracks);
  fflush(stdout);
  // In a process of its own, so that this one stays small: a child's peak
  // memory counts what it was forked with.
  run({self_path, "--grow", root, std::to_string(tracks)});
  run({"/bin/mv", folder + "/iTunesDB", file});
  return file;
}

int grow(const std::string &root, int tracks) {
  ipod_error_set_func(quiet, nullptr);
  ipod_t ipod = ipod_new(root.c_str());
  uint32_t have = ipod_track_count(ipod);
  ipod_string s = nullptr;
  for (int i = (int)have; i < tracks; i++) {
    ipod_track_t from = ipod_track_get_by_index(ipod, (int)(i % have));
    ipod_track_t to = ipod_track_add(ipod);
    for (int tag : read_tags) {
      s = ipod_track_get_text(from, tag, s);
      if (tag == IPOD_TITLE) s = ipod_string_append(s, (" " + std::to_string(i)).c_str());
      if (s && *s) ipod_track_set_text(to, tag, s);
    }
    for (int a : {IPOD_TRACK_SIZE, IPOD_TRACK_LENGTH, IPOD_TRACK_NUMBER, IPOD_TRACK_YEAR, IPOD_TRACK_BITRATE})
      ipod_track_set_attribute(to, a, ipod_track_get_attribute(from, a));
    ipod_track_free(from);
    ipod_track_free(to);
  }
  if (s) ipod_string_free(s);
  if (ipod_flush(ipod) != 0) return 1;
  ipod_free(ipod);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && !strcmp(argv[1], "--child")) return child(argv[2], argv[3]);
  if (argc == 4 && !strcmp(argv[1], "--grow")) return grow(argv[2], atoi(argv[3]));
  std::string work = argc > 1 ? argv[1] : "/tmp/ipod-bench";
  std::string self = argv[0];
  if (self.find('/') == std::string::npos) self = "./" + self;
  self_path = self;
  std::string folder = work + "/iPod_Control/iTunes";
  run({"/bin/mkdir", "-p", folder});
  std::vector<int> sizes = {5000, 50000, 200000};
  if (argc > 2) sizes.clear();
  for (int i = 2; i < argc; i++) sizes.push_back(atoi(argv[i]));
  for (int tracks : sizes) database_of(work, tracks);

  printf("\n%8s %6s | %-27s | %-29s | %-14s | %-26s\n", "tracks", "MB", "open+change+flush (floor)",
         "open+read 7 texts (libgpod)", "peak MB / gpod", "read / copy+walk / map");
  for (int tracks : sizes) {
    std::string db = database_of(work, tracks);
    struct stat st;
    stat(db.c_str(), &st);
    const int rounds = 5;
    double floor = 1e9, change = 1e9, browse = 1e9, parse = 1e9, read_file = 1e9, copy_file = 1e9, map_file = 1e9;
    long peak_browse = 0, peak_parse = 0;
    for (int i = 0; i < rounds; i++) {
      // Each write starts with nothing else waiting to reach the disk, so
      // that neither syncs the other's data.
      sync();
      floor = std::min(floor, write_floor(db, folder));
      sync();
      Run c = run({self, "--child", "change", work});
      change = std::min(change, value_after(c.out, "time "));
      run({"/bin/cp", db, folder + "/iTunesDB"});
      Run b = run({self, "--child", "browse", work});
      browse = std::min(browse, value_after(b.out, "time "));
      peak_browse = std::max(peak_browse, b.peak_kb);
      Run p = run({GPOD_HELPER, "parse", db});
      parse = std::min(parse, value_after(p.out, "parse "));
      peak_parse = std::max(peak_parse, p.peak_kb);
      read_file = std::min(read_file, value_after(run({self, "--child", "read", work}).out, "time "));
      copy_file = std::min(copy_file, value_after(run({self, "--child", "copied", work}).out, "time "));
      map_file = std::min(map_file, value_after(run({self, "--child", "mapped", work}).out, "time "));
    }
    printf("%8d %6.1f | %6.3f s (%5.3f) = %4.2fx   | %6.3f s (%6.3f) = %4.1fx faster | %6.1f / %6.1f = %4.2f | %5.3f / %5.3f    / %5.3f s\n",
           tracks, st.st_size / 1e6, change, floor, change / floor, browse, parse, parse / browse,
           peak_browse / 1024.0, peak_parse / 1024.0, (double)peak_browse / peak_parse, read_file, copy_file,
           map_file);
    printf("%8s %6s | per track %5.2f us (%4.2f)   | per track %5.2f us (%5.2f)        |\n", "", "",
           change / tracks * 1e6, floor / tracks * 1e6, browse / tracks * 1e6, parse / tracks * 1e6);
    // An open that keeps its own copy of the file spends at least the copy
    // and the walk before anything else: added to the floor, and alone
    // against libgpod.
    printf("%8s %6s | best with a copy:   %4.2fx   | best with a copy: %5.1fx faster  |\n", "", "",
           (floor + copy_file) / floor, parse / copy_file);
    sleep(20);
    double first = value_after(run({self, "--child", "browse", work}).out, "time ");
    sleep(20);
    double first_parse = value_after(run({GPOD_HELPER, "parse", db}).out, "parse ");
    printf("%8s %6s | first open + read after 20 s idle: %6.3f s (libgpod %6.3f s) = %4.1fx faster\n", "", "",
           first, first_parse, first_parse / first);
    fflush(stdout);
  }
  printf("\ngoals: open+change+flush <= 1.3x the floor; open+read >= 12x faster than libgpod's parse;\n"
         "peak memory of the read <= 0.5x libgpod's; per-track cost flat from 5,000 to 200,000 tracks\n");
  return 0;
}
