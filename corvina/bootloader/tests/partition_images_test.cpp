/*
 * Tests the partition workflows: makeAppleOsImage reads the firmware partition with ipodpatcher2
 * and the iPod's disk number into bootpartition.bin in the chosen folder, lets tarnwick extract
 * image 0 under the chosen name and removes the read. makeBackupOfIpod reads the partition
 * straight into the chosen file, and writeBinToIpod writes a chosen image from the temp folder.
 * The second argument of fakeTool is the byte count its fake run writes as output, which the
 * progress values and file sizes are checked against. The reads report on bar2, the write on the
 * counted bar1.
 */
#include <gmock/gmock.h>

#include "bootloader/partition_images.h"
#include "bootloader_fixture.h"
#include "program/app_state.h"
#include "program/file_helpers.h"

namespace corvina::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PartitionImagesTest : public BootloaderTest {
 protected:
  // out gives the Windows form that the dialogs return; outHost gives the host path that the tool
  // log records as the working folder.
  std::string out(const std::string& name) { return windowsPath(outFolder / name); }
  std::string outHost() { return outFolder.string(); }
};

// Disk number 2 is passed as the first argument of the read, and both tools run in the output
// folder.
TEST_F(PartitionImagesTest, AppleOsImageReadsWithTheDiskNumberThenExtractsImageZero) {
  fakeTool("ipodpatcher2", 3000);
  fakeTool("tarnwick");
  app().ipodDiskNumber = 2;
  dialogs.expectSaveFile(out("Apple_OS.bin"));
  bootloader::makeAppleOsImage(view);
  dialogs.verifyAllShown();
  EXPECT_EQ(dialogs.shown()[0].title, "Select a location to output");

  EXPECT_THAT(toolLog(), ElementsAre("ipodpatcher2|" + outHost() + "|2 -r bootpartition.bin",
                                     "tarnwick|" + outHost() + "|-o Apple_OS.bin -e 0 bootpartition.bin"));
  // Each command shows before it starts.
  EXPECT_THAT(view.lines, ElementsAre("ipodpatcher 2 -r bootpartition.bin [after:]",
                                      "tarnwick -o Apple_OS.bin -e 0 bootpartition.bin [after:2 -r bootpartition.bin]",
                                      "Status: Idle [after:-o Apple_OS.bin -e 0 bootpartition.bin]",
                                      "Status: Idle [after:-o Apple_OS.bin -e 0 bootpartition.bin]"));
  // Two maxima are set in that order, and the bar is shown and then hidden at the end.
  EXPECT_THAT(view.bar2.maxima, ElementsAre(4, 81000000));
  EXPECT_THAT(view.bar2.visible, ElementsAre(true, false));
  EXPECT_EQ(view.bar2.values.front(), 0);
  // The fake read writes 3000 bytes, so the bar ends at 3001.
  EXPECT_EQ(view.bar2.values.back(), 3001);  // the read's size, then one step more
  EXPECT_TRUE(std::filesystem::exists(outFolder / "Apple_OS.bin"));
  // Only the extracted image stays; the intermediate read is deleted.
  EXPECT_FALSE(std::filesystem::exists(outFolder / "bootpartition.bin"));
}

// Three early stops in turn: no disk number (-1) gives a message, a cancelled save dialog ends at
// Idle, and an existing bootpartition.bin in the target folder gives a message; no tool runs in
// any of them.
TEST_F(PartitionImagesTest, AppleOsImageRefusesWithoutTheIpodsDiskAndEndsOnCancel) {
  fakeTool("ipodpatcher2", 3000);
  fakeTool("tarnwick");
  app().ipodDiskNumber = -1;
  dialogs.expectMessage("The iPod's disk was not found");
  bootloader::makeAppleOsImage(view);

  app().ipodDiskNumber = 1;
  dialogs.expectSaveFile("");
  bootloader::makeAppleOsImage(view);

  // A backup under the read's name in that folder is neither overwritten nor
  // deleted.
  folder.write("c/out dir/bootpartition.bin", "my backup");
  dialogs.expectSaveFile(out("Apple_OS.bin"));
  dialogs.expectMessage("already holds bootpartition.bin");
  bootloader::makeAppleOsImage(view);

  dialogs.verifyAllShown();
  EXPECT_TRUE(toolLog().empty());
  EXPECT_THAT(view.lines, ElementsAre("Status: Idle [after:]", "Status: Idle [after:]"));
  // 9 bytes is the length of "my backup", so the user's file is untouched.
  EXPECT_EQ(std::filesystem::file_size(outFolder / "bootpartition.bin"), 9u);
}

// A read of 0 bytes stops after the first tool run and tells the user, leaving the status at Idle.
TEST_F(PartitionImagesTest, AppleOsImageReportsAReadThatNeverCame) {
  // A partition tool that ends well but writes nothing: tarnwick is not run.
  fakeTool("ipodpatcher2", 0);
  fakeTool("tarnwick");
  app().ipodDiskNumber = 1;
  dialogs.expectSaveFile(out("Apple_OS.bin"));
  dialogs.expectMessage("could not be read");
  bootloader::makeAppleOsImage(view);
  dialogs.verifyAllShown();
  EXPECT_EQ(toolLog().size(), 1u);
  EXPECT_EQ(view.lines.back(), "Status: Idle [after:1 -r bootpartition.bin]");
}

// The status line quotes the file name with a blank, while the log holds it as the tool received
// it.
TEST_F(PartitionImagesTest, BackupReadsIntoTheChosenFile) {
  fakeTool("ipodpatcher.exe", 5000);
  dialogs.expectSaveFile(out("my backup.bin"));
  bootloader::makeBackupOfIpod(view);
  dialogs.verifyAllShown();
  EXPECT_EQ(dialogs.shown()[0].title, "Select a location to output");
  EXPECT_THAT(toolLog(), ElementsAre("ipodpatcher.exe|" + outHost() + "|-r my backup.bin"));
  EXPECT_EQ(std::filesystem::file_size(outFolder / "my backup.bin"), 5000u);
  EXPECT_THAT(view.lines,
              ElementsAre("Status: Loading... [after: -r \"my backup.bin\"]", "Status: idle [after: -r \"my backup.bin\"]"));
  EXPECT_THAT(view.bar2.maxima, ElementsAre(81000000));
  EXPECT_THAT(view.bar2.visible, ElementsAre(true, false));
  EXPECT_EQ(view.bar2.values.back(), 5000);
}

// Cancelling shows idle and hides bar2 without running anything; an empty read gives a message and
// no further step.
TEST_F(PartitionImagesTest, BackupCancelledOrNeverWritten) {
  dialogs.expectSaveFile("");
  bootloader::makeBackupOfIpod(view);
  EXPECT_THAT(view.lines, ElementsAre("Status: idle [after:]"));
  EXPECT_THAT(view.bar2.visible, ElementsAre(false));

  fakeTool("ipodpatcher.exe", 0);  // ends without writing anything
  dialogs.expectSaveFile(out("backup.bin"));
  dialogs.expectMessage("could not be read");
  bootloader::makeBackupOfIpod(view);
  dialogs.verifyAllShown();
  EXPECT_EQ(view.lines.back(), "Status: idle [after: -r backup.bin]");
}

// The image lies under a folder with a blank, so the tool gets the short form, which has no
// spaces, and runs from the temp folder.
TEST_F(PartitionImagesTest, WriteGivesTheToolTheShortPathInTemp) {
  fakeTool("ipodpatcher.exe");
  auto image = folder.write("c/out dir/saved image.bin", "partition");
  dialogs.expectOpenFile(windowsPath(image));
  bootloader::writeBinToIpod(view);
  dialogs.verifyAllShown();
  EXPECT_EQ(dialogs.shown()[0].title, "");
  std::string shortPath = GetShortPath(windowsPath(image));
  EXPECT_EQ(shortPath.find(' '), std::string::npos) << shortPath;
  EXPECT_THAT(toolLog(), ElementsAre("ipodpatcher.exe|" + tempFolder.string() + "|-w " + shortPath));
  EXPECT_THAT(view.lines, ElementsAre("Status: Installing... [after:]", "Status: idle [after: -w " + shortPath + "]"));
  EXPECT_EQ(view.bar1.values.back(), 50000);

  // A cancelled open dialog adds no run to the log.
  dialogs.expectOpenFile("");
  bootloader::writeBinToIpod(view);
  EXPECT_EQ(toolLog().size(), 1u);
}

}  // namespace
}  // namespace corvina::testing
