// Corvina hands the tool Windows paths: drive letters through the drive map,
// names in any case, and short (8.3) names of long ones.
#include <gtest/gtest.h>

#include "platform/short_names.h"
#include "sample_firmware.h"
#include "test_disk.h"

using namespace tarnwick::sample;

TEST(WindowsPaths, ReachTheFilesOfTheDriveMap) {
    DiskFolder folder;
    const DiskLayout layout{};
    const Bytes before = makeDisk(layout, vendorFirmware(2, 30000));
    writeFile(folder.file("disk.img"), before);
    const Bytes firmware = vendorFirmware(3, 20000);
    const std::string longName = "My Backup File.bin";
    writeFile(folder.file(longName), firmware);
    const std::string shortName =
        corvina::platform::shortAliases({"disk.img", longName}).at(longName);
    // The drive map sends E: to the test folder, marked removable.
    folder.environment = {{"CORVINA_DRIVES", "E:=" + folder.dir.path().string() + ":removable"}};

    // The drive letter is lower case, the disk name is upper case, and the firmware is named only
    // by its short alias.
    ToolRun run = folder.patcher({"--disk", "e:\\DISK.IMG", "-w", "E:\\" + shortName});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes partition = partitionOf(readFile(folder.file("disk.img")), layout);
    // Only the prefix is compared, since the partition's bytes past the new firmware stay as they
    // were.
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), partition.begin()));

    // The case-changed relative disk name works too, and the output named through E: lands in the
    // test folder.
    run = folder.patcher({"--disk", "DISK.IMG", "-r", "E:\\Backup.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder.file("Backup.bin")), partition);

    // Q: is not in the drive map, so the path is refused with status 1.
    run = folder.patcher({"--disk", "disk.img", "-r", "Q:\\backup.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: cannot find Q:\\backup.bin (its drive is not mapped or a "
                       "name is not allowed)\n");
}
