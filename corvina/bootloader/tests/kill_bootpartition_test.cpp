/*
 * Tests KillBootpartition, which deletes a file given by a Windows path and returns true once that
 * file no longer exists. An overload takes the delete and exists steps as functions, so a test can
 * make deletion throw or the file stay, and count how often deletion is tried.
 */
#include <gtest/gtest.h>

#include "bootloader/kill_bootpartition.h"
#include "bootloader_fixture.h"
#include "platform/file_system.h"
#include "testing/test_clock.h"

namespace corvina::testing {
namespace {

using KillBootpartitionTest = BootloaderTest;

TEST_F(KillBootpartitionTest, DeletesTheFileEvenThroughADoubledBackslash) {
  folder.write("c/out dir/bootpartition.bin", "read");
  // The doubled backslash before the file name still reaches the file.
  EXPECT_TRUE(bootloader::KillBootpartition(windowsPath(outFolder) + "\\\\bootpartition.bin"));
  EXPECT_FALSE(std::filesystem::exists(outFolder / "bootpartition.bin"));
  // A file that is already gone counts as success.
  EXPECT_TRUE(bootloader::KillBootpartition(windowsPath(outFolder) + "\\bootpartition.bin"));  // already gone
}

// Two thrown deletions followed by one that works give three tries and true; a file that never
// goes away gives false after exactly kKillTries deletions.
TEST_F(KillBootpartitionTest, RetriesWhileTheFileStaysAndGivesUpAfterBoundedTries) {
  TestClock clock;
  int deletions = 0;
  auto inUseTwice = [&](const std::string&) {
    if (++deletions <= 2) throw platform::FileSystemError("Permission denied");
  };
  EXPECT_TRUE(bootloader::KillBootpartition("C:\\x.bin", inUseTwice, [&](const std::string&) { return deletions <= 2; }));
  EXPECT_EQ(deletions, 3);

  deletions = 0;
  auto never = [&](const std::string&) { ++deletions; };
  EXPECT_FALSE(bootloader::KillBootpartition("C:\\x.bin", never, [](const std::string&) { return true; }));
  EXPECT_EQ(deletions, bootloader::kKillTries);
}

}  // namespace
}  // namespace corvina::testing
