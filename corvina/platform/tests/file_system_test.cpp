/*
 * Tests the file functions that take Windows paths, on an E: drive mapped to a temporary folder.
 * Covered are case-blind name matching, ".." that stops at the drive's root, refusal of names
 * Windows forbids, the errors copy, delete and create report, and listing by suffix. A second
 * group checks that the application folder reads as a Windows path under Z:.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app_folder.h"
#include "platform/drives.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace corvina::platform;
using corvina::testing::TempFolder;

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder as E:, so no files carry over between tests.
  void SetUp() override { setDrives({{'E', folder.path().string(), DRIVE_REMOVABLE}}); }
  TempFolder folder;
};

TEST_F(FileSystemTest, NamesAreMatchedWithoutCase) {
  folder.write("iPod_Control/iTunes/iTunesDB", "db");
  EXPECT_TRUE(fileExists("E:\\iPod_Control\\iTunes\\iTunesDB"));
  EXPECT_TRUE(fileExists("E:\\IPOD_CONTROL\\itunes\\ITUNESDB"));
  EXPECT_TRUE(folderExists("e:\\ipod_control"));
  EXPECT_FALSE(folderExists("E:\\iPod_Control\\iTunes\\iTunesDB"));
  EXPECT_FALSE(fileExists("E:\\iPod_Control"));
  EXPECT_TRUE(pathExists("E:\\iPod_Control"));
  // The existing folder resolves to its host spelling, while the name not yet present keeps the
  // spelling given.
  EXPECT_EQ(resolveHostPath("E:\\IPOD_CONTROL\\new.txt"), (folder.path() / "iPod_Control/new.txt").string());
  // \Modules and \modules are one folder; a name the host holds in two
  // cases resolves to the one written exactly.
  folder.mkdir("Modules");
  folder.mkdir("modules2");
  // With only "Modules" on the host, "modules" finds it by a case-blind match.
  EXPECT_EQ(resolveHostPath("E:\\modules"), (folder.path() / "Modules").string());
  EXPECT_EQ(resolveHostPath("E:\\MODULES2"), (folder.path() / "modules2").string());
  folder.mkdir("modules");
  // Once both spellings exist, the exact one wins.
  EXPECT_EQ(resolveHostPath("E:\\modules"), (folder.path() / "modules").string());
}

TEST_F(FileSystemTest, DotDotNeverLeavesTheDrive) {
  folder.write("a/b.txt", "b");
  EXPECT_EQ(resolveHostPath("E:\\a\\..\\..\\..\\A\\B.TXT"), (folder.path() / "a/b.txt").string());
  // Climbing out with ".." and coming back in through the temporary folder's own name fails,
  // because ".." stops at E:'s root.
  EXPECT_FALSE(fileExists("E:\\..\\" + folder.path().filename().string() + "\\a\\b.txt"));
  // "new" does not exist, yet its ".." still cancels it: the names are applied before the host is
  // consulted.
  EXPECT_EQ(resolveHostPath("E:\\a\\new\\..\\b.txt"), (folder.path() / "a/b.txt").string());
}

TEST_F(FileSystemTest, WindowsForbiddenNamesCannotBeCreated) {
  folder.write("song.mp3", "x");
  for (const char* name : {"a*b.mp3", "a?b.mp3", "a\"b.mp3", "a<b.mp3", "a>b.mp3", "a|b.mp3", "a:b.mp3"}) {
    std::string target = std::string("E:\\") + name;
    EXPECT_FALSE(hasValidNames(target)) << name;
    EXPECT_THROW(copyFile("E:\\song.mp3", target, true), FileSystemError) << name;
  }
  // A slash is a separator, as on Windows: AC/DC names a folder that is not there.
  EXPECT_THROW(copyFile("E:\\song.mp3", "E:\\AC/DC.mp3", true), FileSystemError);
  // Only song.mp3 remains, so no refused copy left a file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(FileSystemTest, CopyDeleteAndCreateReportFailures) {
  folder.write("a.bin", "abc");
  copyFile("E:\\a.bin", "E:\\b.bin", false);
  EXPECT_TRUE(fileExists("E:\\b.bin"));
  // Without overwrite an existing target is an error; with it the target is replaced.
  EXPECT_THROW(copyFile("E:\\a.bin", "E:\\b.bin", false), FileSystemError);
  EXPECT_NO_THROW(copyFile("E:\\a.bin", "E:\\b.bin", true));
  EXPECT_THROW(copyFile("E:\\missing.bin", "E:\\c.bin", true), FileSystemError);
  EXPECT_THROW(copyFile("E:\\a.bin", "E:\\no\\c.bin", true), FileSystemError);

  createFolder("E:\\Music");
  EXPECT_TRUE(folderExists("E:\\Music"));
  EXPECT_THROW(createFolder("E:\\Music"), FileSystemError);

  // Deleting matches the name without case as well.
  deleteFile("E:\\B.BIN");
  EXPECT_FALSE(fileExists("E:\\b.bin"));
  EXPECT_THROW(deleteFile("E:\\b.bin"), FileSystemError);
}

TEST_F(FileSystemTest, ListsFilesBySuffixInNameOrder) {
  folder.write("Files/loader2.bin");
  folder.write("Files/Loader1.BIN");
  folder.write("Files/readme.txt");
  // dir.bin is a folder and is left out. The suffix is matched without case, and the names sort
  // case-blind, so Loader1.BIN comes before loader2.bin.
  folder.mkdir("Files/dir.bin");
  auto names = listFiles("E:\\Files", ".bin");
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::string>{"Loader1.BIN", "loader2.bin"}));
  // A folder that is not there yields no list, as opposed to an empty one.
  EXPECT_FALSE(listFiles("E:\\Nothing", ".bin").has_value());
}

}  // namespace

namespace {

TEST(ApplicationFolderTest, IsTheProgramFilesFolderAsAWindowsPath) {
  setDrives({{'Z', "/", DRIVE_FIXED}});
  std::string expected = toWindowsPath(fs::read_symlink("/proc/self/exe").parent_path().string());
  EXPECT_EQ(corvina::platform::applicationFolder(), expected);
  EXPECT_EQ(expected.substr(0, 3), "Z:\\");
  // The host path is normalised first: "a/.." drops out and the trailing slash goes.
  EXPECT_EQ(windowsPathOfHost("/tmp/a/../b/"), "Z:\\tmp\\b");
}

}  // namespace
