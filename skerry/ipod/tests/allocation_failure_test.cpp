// One failed allocation at every point of opening, changing, writing,
// importing, copying and removing. The process runs with a scratch folder as
// its root, so that a path built in part (the rest without the device's
// root, or the root alone) lands where it can be seen: beside decoy copies
// of the device's own files at "/iPod_Control", an empty current folder and
// a canary folder. Nothing outside the device may change, a change reported
// as made must be on the device after a successful flush, and a failed
// flush must leave the database as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio_fixtures.h"
#include "ipod.h"
#include "ipod_track_add.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const char *const device = "/device";

// Makes `folder` this process's root: directly as root, else inside a user
// namespace of its own.
bool enter_root(const std::string &folder) {
  if (chroot(folder.c_str()) == 0) return chdir("/") == 0;
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER) != 0) return false;
  auto put = [](const char *file, const std::string &text) {
    std::ofstream out(file);
    out << text;
    return bool(out.flush());
  };
  put("/proc/self/setgroups", "deny");
  if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return false;
  return chroot(folder.c_str()) == 0 && chdir("/") == 0;
}

std::string contents(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder below `top`, with the files' bytes.
std::map<std::string, std::string> snapshot(const fs::path &top, const std::vector<std::string> &skip) {
  std::map<std::string, std::string> found;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    std::string path = it->path().string();
    bool skipped = false;
    for (const auto &s : skip) skipped = skipped || path == s;
    if (skipped) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    found[path] = it->is_regular_file() ? contents(it->path()) : std::string("<folder>");
  }
  return found;
}

void add_track(ipod_t ipod, const char *title, const char *location) {
  ipod_track_t t = ipod_track_add(ipod);
  ipod_track_set_text(t, IPOD_TITLE, title);
  ipod_track_set_text(t, IPOD_LOCATION, location);
  ipod_track_free(t);
}

// A device with three tracks and their files, and an iTunesSD.
void make_device(const fs::path &root, const char *first_title) {
  for (const char *folder : {"iPod_Control/iTunes", "iPod_Control/Music/F00", "iPod_Control/Music/F01",
                             "iPod_Control/Music/F02"})
    fs::create_directories(root / folder);
  ErrorCapture quiet;
  ipod_t ipod = ipod_new(root.c_str());
  add_track(ipod, first_title, ":iPod_Control:Music:F00:ABCD.mp3");
  add_track(ipod, "Two", ":iPod_Control:Music:F01:EFGH.mp3");
  add_track(ipod, "Three", ":iPod_Control:Music:F02:IJKL.mp3");
  ipod_playlist_t p = ipod_playlist_add(ipod);
  ipod_playlist_set_text(p, IPOD_TITLE, "List");
  ipod_playlist_free(p);
  ipod_flush(ipod);
  ipod_free(ipod);
  write_file((root / "iPod_Control/iTunes/iTunesSD").string(), {0});
  write_file((root / "iPod_Control/Music/F00/ABCD.mp3").string(), Bytes(3000, 1));
  write_file((root / "iPod_Control/Music/F01/EFGH.mp3").string(), Bytes(3000, 2));
  write_file((root / "iPod_Control/Music/F02/IJKL.mp3").string(), Bytes(3000, 3));
}

// What the device's database says now: the titles in order.
std::vector<std::string> titles_on_device() {
  ErrorCapture quiet;
  std::vector<std::string> titles;
  ipod_t ipod = ipod_new(device);
  if (!ipod) return {"<unreadable>"};
  for (uint32_t i = 0; i < ipod_track_count(ipod); i++) {
    ipod_track_t t = ipod_track_get_by_index(ipod, (int)i);
    ipod_string s = ipod_track_get_text(t, IPOD_TITLE, nullptr);
    titles.push_back(s ? s : "");
    if (s) ipod_string_free(s);
    ipod_track_free(t);
  }
  ipod_free(ipod);
  return titles;
}

using Titles = std::vector<std::string>;
const Titles original_titles = {"One", "Two", "Three"};

// Files in the device's music folders.
size_t music_files() {
  size_t n = 0;
  for (const auto &entry : fs::recursive_directory_iterator(std::string(device) + "/iPod_Control/Music"))
    n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// What an operation reported.
struct Outcome {
  int result = -1;  // of the step that can fail
  int flushed = -1;
  ipod_t ipod = nullptr;  // freed, with the track, after the check
  ipod_track_t track = nullptr;
};

std::string full_path(ipod_track_t t) {
  ipod_string s = t ? ipod_track_get_text(t, IPOD_FULL_PATH, nullptr) : nullptr;
  std::string path = s ? s : "";
  if (s) ipod_string_free(s);
  return path;
}

std::string join(const Titles &titles) {
  std::string all;
  for (const auto &t : titles) all += (all.empty() ? "" : ", ") + t;
  return all;
}

// Runs inside the scratch root; collects the problems found, one a line.
struct Sweep {
  std::string problems;
  std::map<std::string, std::string> outside;
  std::string database;

  void restore_device() {
    fs::remove_all(device);
    fs::copy("/pristine", device, fs::copy_options::recursive);
  }

  bool database_is_original() { return contents(std::string(device) + "/iPod_Control/iTunes/iTunesDB") == database; }

  // Runs `act` once for every allocation it makes, that one failing (on a
  // device opened beforehand, unless `open_first` is false); `check` then
  // judges the outcome. Outside the device nothing may change.
  void run(const std::string &name, bool open_first, const std::function<Outcome(ipod_t)> &act,
           const std::function<std::string(const Outcome &)> &check) {
    for (long at = 0;; at++) {
      restore_device();
      long reached;
      Outcome outcome;
      {
        ErrorCapture quiet;
        ipod_t ipod = open_first ? ipod_new(device) : nullptr;
        FailingAllocator fail(at);
        outcome = act(ipod);
        reached = fail.counter;
      }
      std::string complaint = check(outcome);
      ipod_track_free(outcome.track);
      ipod_free(outcome.ipod);
      if (snapshot("/", {device, "/local/copy.mp3"}) != outside) complaint = "something outside the device changed";
      if (!complaint.empty()) {
        problems += name + ", allocation " + std::to_string(at) + " failing: " + complaint + "\n";
        return;  // the first problem of each operation is enough
      }
      if (reached <= at) break;  // no allocation was left to fail
    }
  }

  // A flush that failed left the database as it was; one that succeeded
  // wrote what was reported as done.
  std::string flush_complaint(const Outcome &o, const Titles &if_done) {
    if (o.flushed != 0) return database_is_original() ? "" : "a failed flush changed the database";
    Titles now = titles_on_device();
    if (o.result == 0 && now != if_done) return "a change reported as made is not on the device (" + join(now) + ")";
    if (o.result != 0 && now != original_titles) return "a change reported as failed is on the device";
    return "";
  }

  void all() {
    database = contents("/pristine/iPod_Control/iTunes/iTunesDB");
    outside = snapshot("/", {device, "/local/copy.mp3"});
    const std::string song = contents("/local/song.mp3");

    run(
        "open", false,
        [](ipod_t) {
          Outcome o;
          o.ipod = ipod_new(device);
          o.result = o.ipod ? (int)ipod_track_count(o.ipod) : -1;
          return o;
        },
        [](const Outcome &o) { return o.result == -1 || o.result == 3 ? "" : "opened with the wrong tracks"; });
    run(
        "change and flush", true,
        [](ipod_t ipod) {
          Outcome o;
          o.ipod = ipod;
          o.track = ipod_track_get_by_index(ipod, 1);
          o.result = ipod_track_set_text(o.track, IPOD_TITLE, "Changed") == 1 ? 0 : -1;
          o.flushed = ipod_flush(ipod);
          return o;
        },
        [&](const Outcome &o) { return flush_complaint(o, {"One", "Changed", "Three"}); });
    run(
        "import and flush", true,
        [](ipod_t ipod) {
          Outcome o;
          o.ipod = ipod;
          o.track = ipod_track_add_from(ipod, "/local/song.mp3");
          o.result = o.track ? 0 : -1;
          o.flushed = ipod_flush(ipod);
          return o;
        },
        [&](const Outcome &o) -> std::string {
          if (o.result == 0 && contents(full_path(o.track)) != song) return "imported track without its file";
          if (o.result != 0 && music_files() != 3) return "a failed import left a file behind";
          return flush_complaint(o, {"One", "Two", "Three", "Imported"});
        });
    run(
        "upload", true,
        [](ipod_t ipod) {
          Outcome o;
          o.ipod = ipod;
          o.track = ipod_track_add(ipod);
          o.result = o.track ? ipod_track_upload(o.track, "/local/song.mp3", nullptr, nullptr) : -1;
          return o;
        },
        [&](const Outcome &o) {
          return o.result != 0 || contents(full_path(o.track)) == song ? "" : "uploaded file not at the track's place";
        });
    run(
        "download", true,
        [](ipod_t ipod) {
          Outcome o;
          o.ipod = ipod;
          o.track = ipod_track_get_by_index(ipod, 0);
          o.result = ipod_track_download(o.track, "/local/copy.mp3", nullptr, nullptr);
          return o;
        },
        [&](const Outcome &o) {
          bool right = o.result != 0 || contents("/local/copy.mp3") == std::string(3000, 1);
          fs::remove("/local/copy.mp3");
          return right ? "" : "wrong download";
        });
    run(
        "remove and flush", true,
        [](ipod_t ipod) {
          Outcome o;
          o.ipod = ipod;
          o.track = ipod_track_get_by_index(ipod, 0);
          ipod_track_remove(o.track);
          o.result = ipod_track_count(ipod) == 2 ? 0 : -1;
          o.flushed = ipod_flush(ipod);
          return o;
        },
        [&](const Outcome &o) { return flush_complaint(o, {"Two", "Three"}); });
  }
};

}  // namespace

// A scratch folder in memory where there is one: every flush syncs, and
// the sweep flushes a few thousand times.
struct Scratch {
  std::string path;
  Scratch() {
    std::string pattern = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/ipod-sweep-XXXXXX");
    path = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path); }
};

TEST(AllocationFailures, NeverReachOutsideTheDeviceNorMisreportAChange) {
  Scratch scratch;
  fs::path top = scratch.path;
  make_device(top / "pristine", "One");
  // Decoys where a path without its root would land, and the device's
  // neighbours.
  make_device(top, "Decoy");
  for (const char *folder : {"cwd", "canary", "local"}) fs::create_directories(top / folder);
  write_file((top / "canary/file").string(), {9, 9});
  write_file((top / "local/song.mp3").string(),
             id3v2_tag(3, id3v2_text(3, "TIT2", "Imported")) + mp3_frames(Frame{}, 20));

  pid_t child = fork();
  if (child == 0) {
    if (!enter_root(scratch.path)) _exit(77);
    if (chdir("/cwd") != 0) _exit(1);
    Sweep sweep;
    sweep.all();
    if (!fs::is_empty("/cwd")) sweep.problems += "something was written to the current folder\n";
    std::ofstream("/report") << sweep.problems;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the sweep died";
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no way to give a process a root folder of its own here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contents(top / "report"), "");
}
