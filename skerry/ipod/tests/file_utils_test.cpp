/*
 * Tests the file helpers: existence and deletion checks, and copying with progress reports. Copies
 * are checked within one file system, from another file system and for an empty file. Also covers
 * copy error messages and the parsing of file names and extensions. record appends every (done,
 * total) pair to the vector passed as user_data, so each test compares the whole sequence of
 * progress calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ipod_file_utils.h"
#include "test_support.h"

// user_data must point to a vector of (done, total) pairs; each progress call adds one entry.
static void record(uint64_t done, uint64_t total, void *user_data) {
  static_cast<std::vector<std::pair<uint64_t, uint64_t>> *>(user_data)->emplace_back(done, total);
}

TEST(FileUtils, ExistenceAndDeletion) {
  TempDir dir;
  write_file(dir / "a", {1});
  EXPECT_EQ(ipod_file_exists((dir / "a").c_str()), 1);
  EXPECT_EQ(ipod_file_exists((dir / "b").c_str()), 0);
  EXPECT_EQ(ipod_directory_exists(dir.path.c_str()), 1);
  EXPECT_EQ(ipod_directory_exists((dir / "a").c_str()), 0);
  EXPECT_EQ(ipod_delete_file((dir / "a").c_str()), 0);
  // The file is already gone, so deleting it a second time returns nonzero.
  EXPECT_NE(ipod_delete_file((dir / "a").c_str()), 0);
}

TEST(FileUtils, CopyReportsProgressPerChunk) {
  TempDir dir;
  std::vector<unsigned char> data(40000);
  // Each byte is its index mod 256, so a chunk written at the wrong offset fails the comparison.
  for (size_t i = 0; i < data.size(); i++) data[i] = (unsigned char)i;
  write_file(dir / "src", data);
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  EXPECT_EQ(ipod_copy_file((dir / "src").c_str(), (dir / "dst").c_str(), record, &calls), 0);
  EXPECT_EQ(read_file(dir / "dst"), data);
  // One call at 0 comes before any data, then one after each 16384-byte chunk. The last chunk is
  // 40000 - 32768 = 7232 bytes and reaches 40000.
  std::vector<std::pair<uint64_t, uint64_t>> expected = {{0, 40000}, {16384, 40000}, {32768, 40000}, {40000, 40000}};
  EXPECT_EQ(calls, expected);

  // From another file system (the kernel copies within one only; the copy
  // goes on through this process), with the same progress.
  char shm[] = "/dev/shm/ipod-copy-XXXXXX";
  // mkstemp fills in the XXXXXX and creates the file; the descriptor is closed and the file
  // refilled through write_file.
  int fd = mkstemp(shm);
  ASSERT_GE(fd, 0);
  close(fd);
  write_file(shm, data);
  calls.clear();
  EXPECT_EQ(ipod_copy_file(shm, (dir / "dst2").c_str(), record, &calls), 0);
  unlink(shm);
  EXPECT_EQ(read_file(dir / "dst2"), data);
  EXPECT_EQ(calls, expected);

  write_file(dir / "empty", {});
  calls.clear();
  EXPECT_EQ(ipod_copy_file((dir / "empty").c_str(), (dir / "e2").c_str(), record, &calls), 0);
  // An empty file still reports once, as {0, 0}.
  EXPECT_EQ(calls, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));
}

TEST(FileUtils, CopyErrors) {
  TempDir dir;
  ErrorCapture errors;
  std::string missing = dir / "missing";
  // A null callback and null user data are accepted.
  EXPECT_EQ(ipod_copy_file(missing.c_str(), (dir / "x").c_str(), nullptr, nullptr), -1);
  // The message names the failing path and ends with a newline.
  EXPECT_TRUE(errors.contains("ipod_copy_file(): Can't stat() " + missing + "\n"));
  write_file(dir / "src", {1, 2});
  std::string bad = dir / "no/such/dir/x";
  EXPECT_EQ(ipod_copy_file((dir / "src").c_str(), bad.c_str(), nullptr, nullptr), -1);
  EXPECT_TRUE(errors.contains("ipod_copy_file(): Can't write " + bad + "\n"));
  // A directory can be stat()ed and opened but not read: the copy fails.
  EXPECT_EQ(ipod_copy_file(dir.path.c_str(), (dir / "y").c_str(), nullptr, nullptr), -1);
}

TEST(FileUtils, ExtensionAndName) {
  // The name keeps its leading slash; a path with no slash comes back whole.
  EXPECT_STREQ(ipod_file_name_of("/mnt/x/y.mp3"), "/y.mp3");
  EXPECT_STREQ(ipod_file_name_of("y.mp3"), "y.mp3");
  // A dot in a directory part still counts, so the result is ".b/c".
  EXPECT_STREQ(ipod_extension_of("a.b/c", ".mp3"), ".b/c");
  // With no dot at all, the given default comes back.
  EXPECT_STREQ(ipod_extension_of("/x/song", ".mp3"), ".mp3");
  EXPECT_STREQ(ipod_extension_of("/x/song.m4a", ".mp3"), ".m4a");
}
