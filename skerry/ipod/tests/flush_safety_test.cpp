// An interrupted flush never leaves an unreadable database: writes failing at
// any point, and the process killed at any time.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "device_fixture.h"
#include "ipod.h"
#include "ipod_internal.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Passes everything to the file stream until `writes_left` writes are used
// up; every write after that fails.
struct FailingWrites {
  // The real stream being wrapped; wrap sets it again for each file written.
  ipod_io_t inner = nullptr;
  // A negative value is never decremented and never reaches 0, so -1 lets every write through.
  long writes_left = -1;
  // Counts every write attempt, including the failed ones.
  long writes = 0;
  // The wrapper stream handed back to the library. It is freed when wrap replaces it, or at the
  // end of the test.
  ipod_io_t io = nullptr;
};

// read, tell, seek and length pass straight to the inner stream's callbacks with its own user
// data.
int fw_read(void *d, uint32_t n, uint32_t *done, void *u) {
  auto *f = static_cast<FailingWrites *>(u);
  return f->inner->read(d, n, done, f->inner->user_data);
}
int fw_write(const void *s, uint32_t n, uint32_t *done, void *u) {
  auto *f = static_cast<FailingWrites *>(u);
  f->writes++;
  // Once the budget reaches 0 it stays there, so every later write fails with nothing done. With
  // writes_left = 2, the first two writes pass and the third fails.
  if (f->writes_left == 0) {
    *done = 0;
    return -1;
  }
  if (f->writes_left > 0) f->writes_left--;
  return ipod_io_write(f->inner, s, n, done);
}
int fw_tell(uint32_t *p, void *u) {
  auto *f = static_cast<FailingWrites *>(u);
  return f->inner->tell(p, f->inner->user_data);
}
int fw_seek(uint32_t p, void *u) {
  auto *f = static_cast<FailingWrites *>(u);
  return f->inner->seek(p, f->inner->user_data);
}
int fw_length(uint32_t *n, void *u) {
  auto *f = static_cast<FailingWrites *>(u);
  return f->inner->length(n, f->inner->user_data);
}

// Installed as g_ipod_write_stream_wrapper and called with the file stream of each file being
// written. The returned wrapper stream is used in its place.
ipod_io_t wrap(ipod_io_t file_stream, void *user_data) {
  auto *f = static_cast<FailingWrites *>(user_data);
  f->inner = file_stream;
  if (f->io) ipod_io_free(f->io);
  f->io = ipod_io_new(f, fw_read, fw_write, fw_tell, fw_seek, fw_length);
  return f->io;
}

// Builds a database with `tracks` titled tracks and one playlist "List", with errors silenced. The
// ASSERT ends the calling test if the flush fails.
void make_database(const DeviceFolder &folder, int tracks) {
  ErrorCapture quiet;
  ipod_t ipod = ipod_new(folder.root().c_str());
  for (int i = 0; i < tracks; i++) {
    ipod_track_t t = ipod_track_add(ipod);
    ipod_track_set_text(t, IPOD_TITLE, ("Track " + std::to_string(i)).c_str());
    ipod_track_free(t);
  }
  ipod_playlist_t p = ipod_playlist_add(ipod);
  ipod_playlist_set_text(p, IPOD_TITLE, "List");
  ipod_playlist_free(p);
  ASSERT_EQ(ipod_flush(ipod), 0);
  ipod_free(ipod);
}

// Lists the names in a folder that don't start with '.', which leaves out "." and "..".
std::vector<std::string> files_in(const std::string &folder) {
  std::vector<std::string> names;
  DIR *d = opendir(folder.c_str());
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  return names;
}

}  // namespace

TEST(FlushSafety, FailingWritesLeaveTheOldDatabase) {
  DeviceFolder folder;
  make_database(folder, 6);
  // A shuffle file is present, so a flush writes both files.
  write_file(folder.shuffle(), {0});
  Bytes original = read_file(folder.database());
  FailingWrites fail;
  // The wrapper is read at flush time, so setting it here affects the loop's flushes.
  g_ipod_write_stream_wrapper = wrap;
  g_ipod_write_stream_wrapper_data = &fail;

  ErrorCapture errors;
  ipod_t ipod = ipod_new(folder.root().c_str());
  ASSERT_NE(ipod, nullptr);
  ipod_track_t t = ipod_track_get_by_index(ipod, 3);
  ipod_track_set_text(t, IPOD_TITLE, "Changed");
  ipod_track_free(t);
  // Count the writes of a whole flush (database and shuffle file) on a copy.
  {
    // writes_left is still -1 here, so nothing fails. The same edit on an identical database gives
    // the write count of one whole flush.
    DeviceFolder scratch;
    make_database(scratch, 6);
    write_file(scratch.shuffle(), {0});
    fail.writes = 0;
    ipod_t other = ipod_new(scratch.root().c_str());
    ipod_track_t o = ipod_track_get_by_index(other, 3);
    ipod_track_set_text(o, IPOD_TITLE, "Changed");
    ipod_track_free(o);
    ASSERT_EQ(ipod_flush(other), 0);
    ipod_free(other);
  }
  long total = fail.writes;
  // At least 50 writes, so the sampled failure points spread over both files.
  ASSERT_GT(total, 50);
  // The step 1 + total/60 gives about 60 failure points. For example, total = 300 steps by 6: at =
  // 0, 6, ..., 294.
  for (long at = 0; at < total; at += 1 + total / 60) {
    SCOPED_TRACE(at);
    // The first `at` writes pass and the next fails; at = 0 fails the very first write.
    fail.writes_left = at;
    fail.writes = 0;
    int result = ipod_flush(ipod);
    Bytes now = read_file(folder.database());
    // A failed flush leaves the old database, whichever of the two files
    // was being written when it failed.
    EXPECT_TRUE(now == original);
    EXPECT_NE(result, 0);
    // Captured errors accumulate over the rounds; contains looks through all of them.
    EXPECT_TRUE(errors.contains("ipod_flush(): Can't write "));
    // Always one whole database and no temporary file left behind.
    ErrorCapture quiet;
    // Reopening proves the database on disk still reads as a whole.
    ipod_t check = ipod_new(folder.root().c_str());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(ipod_track_count(check), 6u);
    ipod_free(check);
    // Two names, iTunesDB and iTunesSD, mean no temporary file was left.
    EXPECT_EQ(files_in(folder.dir / "iPod_Control/iTunes").size(), 2u);
  }
  // Clearing the globals before freeing fail.io makes the next flush write through the plain
  // stream.
  g_ipod_write_stream_wrapper = nullptr;
  g_ipod_write_stream_wrapper_data = nullptr;
  if (fail.io) ipod_io_free(fail.io);
  // The change is still pending and lands once writing works.
  ASSERT_EQ(ipod_flush(ipod), 0);
  ipod_free(ipod);
  ipod = ipod_new(folder.root().c_str());
  t = ipod_track_get_by_index(ipod, 3);
  ipod_string title = ipod_track_get_text(t, IPOD_TITLE, nullptr);
  EXPECT_STREQ(title, "Changed");
  ipod_string_free(title);
  ipod_track_free(t);
  ipod_free(ipod);
}

TEST(FlushSafety, KilledWhileFlushingLeavesAReadableDatabase) {
  DeviceFolder folder;
  make_database(folder, 2000);
  std::mt19937 random(42);
  for (int round = 0; round < 25; round++) {
    // The child flushes forever, renaming a different track each time; only the parent's SIGKILL
    // ends it.
    pid_t child = fork();
    if (child == 0) {
      // Errors are silenced in the child. Exit code 3 on a failed open makes the WIFSIGNALED check
      // below fail.
      ipod_error_set_func([](void *, const char *, va_list) {}, nullptr);
      ipod_t ipod = ipod_new(folder.root().c_str());
      if (!ipod) _exit(3);
      for (int i = 0;; i++) {
        ipod_track_t t = ipod_track_get_by_index(ipod, i % 2000);
        ipod_track_set_text(t, IPOD_TITLE, ("Round " + std::to_string(i)).c_str());
        ipod_track_free(t);
        ipod_flush(ipod);
      }
    }
    // The delay is 20000 + (0..79999) microseconds, between 20 and just under 100 ms. The fixed
    // seed gives the same delays each run.
    usleep(20000 + random() % 80000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
    ErrorCapture quiet;
    ipod_t ipod = ipod_new(folder.root().c_str());
    ASSERT_NE(ipod, nullptr) << "round " << round;
    // Whenever the kill came, all 2000 tracks are still readable.
    EXPECT_EQ(ipod_track_count(ipod), 2000u);
    ipod_free(ipod);
  }
  // A later flush clears away what the killed writers left behind.
  write_file(folder.dir / "iPod_Control/iTunes/iTunesDB.new-abc123", {1});
  write_file(folder.dir / "iPod_Control/iTunes/iTunesDB.backup", {2});
  ErrorCapture quiet;
  ASSERT_EQ(flush_with_first_title(folder.root(), "last"), 0);
  std::vector<std::string> left = files_in(folder.dir / "iPod_Control/iTunes");
  // readdir gives no set order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"iTunesDB", "iTunesDB.backup"}));
}
