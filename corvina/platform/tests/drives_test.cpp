/*
 * Tests the drive map. The "X:=folder:type" entries carried in CORVINA_DRIVES are parsed and
 * formatted, and a map loaded from the environment has C: and Z: added. Also covered: the private
 * system drive folder, the Windows-style drive queries, and path mapping in both directions. Each
 * test sets the map it needs, so none depends on the order they run in.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace corvina::platform;

namespace {

TEST(DriveSpec, ParsesEntriesAndRejectsBadOnes) {
  std::vector<Drive> map;
  std::string error;
  // F:'s folder is given with a trailing slash, which the parsed entry drops.
  ASSERT_TRUE(parseDriveSpec("E:=/tmp/ipod:removable;F:=/tmp/disk/:fixed;G:=/x:cdrom", map, error)) << error;
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].letter, 'E');
  EXPECT_EQ(map[0].hostFolder, "/tmp/ipod");
  EXPECT_EQ(map[0].type, DRIVE_REMOVABLE);
  EXPECT_EQ(map[1].hostFolder, "/tmp/disk");
  EXPECT_EQ(map[2].type, DRIVE_CDROM);

  // In turn: no '=', no type, an unknown type, a relative folder, one letter twice (compared
  // without case) and a non-letter. Each must fail and leave an error message.
  for (const char* bad : {"E:/tmp/ipod:removable", "E:=/tmp/ipod", "E:=/tmp/ipod:floppy", "E:=relative:fixed",
                          "E:=/a:fixed;e:=/b:fixed", "1:=/a:fixed"}) {
    EXPECT_FALSE(parseDriveSpec(bad, map, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(DriveSpec, EnvironmentMapAlwaysHasTheHostTreeAndASystemDrive) {
  // The entries come out of letter order. After reloading, the map is sorted as C, E, F, Z, with
  // C: the system drive folder and Z: the host tree.
  setenv("CORVINA_DRIVES", "F:=/tmp/b:fixed;E:=/tmp/a:removable", 1);
  reloadDrives();
  ASSERT_EQ(drives().size(), 4u);
  EXPECT_EQ(drives()[0].letter, 'C');
  EXPECT_EQ(drives()[0].hostFolder, systemDriveFolder());
  EXPECT_EQ(drives()[1].letter, 'E');
  EXPECT_EQ(drives()[3].letter, 'Z');
  // What a started program receives reads back as the same map.
  std::vector<Drive> again;
  std::string error;
  ASSERT_TRUE(parseDriveSpec(formatDriveSpec(drives()), again, error)) << error;
  ASSERT_EQ(again.size(), 4u);
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].letter, drives()[i].letter);
    EXPECT_EQ(again[i].hostFolder, drives()[i].hostFolder);
    EXPECT_EQ(again[i].type, drives()[i].type);
  }
  // Folders with the separator in their names travel whole.
  std::vector<Drive> odd = {{'E', "/media/a;b%3B", DRIVE_REMOVABLE}};
  ASSERT_TRUE(parseDriveSpec(formatDriveSpec(odd), again, error)) << error;
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].hostFolder, "/media/a;b%3B");
  // A map that names C: keeps it.
  setenv("CORVINA_DRIVES", "C:=/tmp/c:fixed", 1);
  reloadDrives();
  EXPECT_EQ(toHostPath("C:\\x"), "/tmp/c/x");
  // Removed so later tests do not load this map from the environment.
  unsetenv("CORVINA_DRIVES");
}

TEST(DriveSpec, TheSystemDriveHoldsAPrivateTemporaryFolder) {
  std::string c = systemDriveFolder();
  EXPECT_TRUE(std::filesystem::is_directory(c + "/WINDOWS/Temp"));
  struct stat info {};
  // The system drive's parent folder must belong to the running user and grant no group or other
  // permission bits (mode & 077 is 0).
  ASSERT_EQ(stat(std::filesystem::path(c).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, getuid());
  EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(DriveFunctions, LogicalDriveStringsKeepWindowsContract) {
  // Given E: before C:, the strings still list C: first. Each "X:\" plus its NUL takes 4 bytes, so
  // two drives need 8, plus the closing NUL for 9.
  setDrives({{'E', "/tmp/a", DRIVE_REMOVABLE}, {'C', "/", DRIVE_FIXED}});
  char buffer[104];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetLogicalDriveStringsA(104, buffer), 8u);
  EXPECT_EQ(std::string(buffer, 9), std::string("C:\\\0E:\\\0\0", 9));

  // Too small: the size needed (with the final NUL), nothing written.
  std::memset(buffer, 'x', sizeof buffer);
  // As in Windows, the count returned includes the final NUL only when the buffer is too small.
  EXPECT_EQ(GetLogicalDriveStringsA(8, buffer), 9u);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(DriveFunctions, DriveTypeOfRootsAndNonRoots) {
  setDrives({{'E', "/tmp/a", DRIVE_REMOVABLE}, {'F', "/tmp/b", DRIVE_FIXED}});
  // Every query is logged, failing ones included, so six calls leave six entries.
  driveTypeQueries().clear();
  EXPECT_EQ(GetDriveTypeA("E:\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveTypeA("F:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("G:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA(""), DRIVE_NO_ROOT_DIR);
  // Only a root counts: a folder below it answers DRIVE_NO_ROOT_DIR, as an unmapped letter or an
  // empty string does.
  EXPECT_EQ(GetDriveTypeA("E:\\Music"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(driveTypeQueries().size(), 6u);
}

TEST(DrivePaths, MapsBetweenWindowsAndHostPaths) {
  setDrives({{'E', "/tmp/ipod", DRIVE_REMOVABLE}, {'Z', "/", DRIVE_FIXED}});
  EXPECT_EQ(toHostPath("E:\\iPod_Control\\iTunes\\iTunesDB"), "/tmp/ipod/iPod_Control/iTunes/iTunesDB");
  // The letter is matched without case, '/' separates as '\' does, and a doubled separator adds no
  // empty name.
  EXPECT_EQ(toHostPath("e:/a\\\\b"), "/tmp/ipod/a/b");
  EXPECT_EQ(toHostPath("E:\\"), "/tmp/ipod");
  EXPECT_EQ(toHostPath("E:"), "/tmp/ipod");
  EXPECT_EQ(toHostPath("Z:\\usr\\bin"), "/usr/bin");
  // An unmapped letter or a path without a drive maps to no host path at all.
  EXPECT_EQ(toHostPath("Q:\\x"), "");
  EXPECT_EQ(toHostPath("relative\\x"), "");
  // "." and ".." apply to the names and stop at the drive's root.
  EXPECT_EQ(toHostPath("E:\\Music\\.\\..\\..\\..\\etc\\passwd"), "/tmp/ipod/etc/passwd");
  EXPECT_EQ(toHostPath("E:\\a\\b\\..\\c"), "/tmp/ipod/a/c");
  EXPECT_EQ(toHostPath("Z:\\..\\tmp"), "/tmp");

  EXPECT_EQ(toWindowsPath("/tmp/ipod/Music/a.mp3"), "E:\\Music\\a.mp3");
  EXPECT_EQ(toWindowsPath("/tmp/ipod"), "E:\\");
  // /tmp/ipodx shares E:'s folder as a text prefix but not as a whole name, so it falls to Z:.
  EXPECT_EQ(toWindowsPath("/tmp/ipodx"), "Z:\\tmp\\ipodx");
  EXPECT_EQ(toWindowsPath("/"), "Z:\\");
}

}  // namespace
