/*
 * Checks toolHostPath as a tool started by the program sees it: the drive map is read from
 * CORVINA_DRIVES, reloaded by reloadDrives, and relative paths are resolved from the working
 * folder. The environment and working folder are restored at the end because the drive map is
 * shared by all tests in the process.
 */
#include "platform/tool_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/drives.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace corvina::platform;

namespace {

// A tool started by the program: the drive map comes from its environment,
// relative paths from its working folder.
TEST(ToolPathsTest, ResolvesWindowsRelativeAndHostPathsAsTheProgramDoes) {
  corvina::testing::TempFolder folder;
  folder.write("ipod/iPod_Control/Device/SysInfo");
  folder.write("app/temp/Boot Partition.bin");
  folder.write("app/Files/loader.bin");
  std::string ipod = (folder.path() / "ipod").string();
  // Entries are separated by ';' and each reads letter:=host folder:kind.
  setenv("CORVINA_DRIVES", ("E:=" + ipod + ":removable;C:=/tmp:fixed").c_str(), 1);
  reloadDrives();
  fs::path before = fs::current_path();
  fs::current_path(folder.path() / "app/temp");

  EXPECT_EQ(toolHostPath("E:\\IPOD_CONTROL\\device\\sysinfo"), ipod + "/iPod_Control/Device/SysInfo");
  // ".." at the drive's root stays at the root, so the result never leaves the iPod folder.
  EXPECT_EQ(toolHostPath("e:\\..\\..\\etc"), ipod + "/etc");  // never above the drive's root
  EXPECT_EQ(toolHostPath("Q:\\x"), "");
  EXPECT_EQ(toolHostPath("/dev/sdb"), "/dev/sdb");
  // The short alias of "Boot Partition.bin" resolves in the working folder app/temp.
  EXPECT_EQ(toolHostPath("BOD288~1.BIN"), (folder.path() / "app/temp/Boot Partition.bin").string());
  EXPECT_EQ(toolHostPath("..\\files\\LOADER.BIN"), (folder.path() / "app/Files/loader.bin").string());
  // A last name that does not exist yet is kept as given, so tools can be pointed at files they
  // create.
  EXPECT_EQ(toolHostPath("new.bin"), (folder.path() / "app/temp/new.bin").string());

  // Restores the working folder and the default drive map, since both are process-wide and later
  // tests depend on them.
  fs::current_path(before);
  unsetenv("CORVINA_DRIVES");
  reloadDrives();
}

}  // namespace
