// Disks named by number, and the iPod found without one, through the
// management service's fixture (which maps drive numbers to disk images).
#include <gtest/gtest.h>

#include <fstream>

#include "sample_firmware.h"
#include "test_disk.h"

using namespace tarnwick::sample;

namespace {

// Drive 0 is a system disk, drive 1 the iPod, drive 2 an "iPod" whose
// partition table is not an iPod's.
struct Drives : ::testing::Test {
    DiskFolder folder;
    const DiskLayout layout;
    Bytes ipod;
    Bytes system;

    void SetUp() override {
        ipod = makeDisk(layout, vendorFirmware(3, 20000));
        system = makeDisk(layout, vendorFirmware(3, 20000));
        system[446 + 4] = 0x83;
        writeFile(folder.file("ipod.img"), ipod);
        writeFile(folder.file("system.img"), system);
        writeFile(folder.file("blank.img"), Bytes(4096));
        std::ofstream(folder.file("wmi.txt")) << "[Win32_DiskDrive]\n"
                                                 "Caption=ST3500 SATA Disk\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE0\n"
                                                 "[Win32_DiskDrive]\n"
                                                 "Caption=Apple iPod USB Device\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE2\n"
                                                 "[Win32_DiskDrive]\n"
                                                 "Caption=Apple iPod USB Device\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE1\n"
                                                 "[disks]\n"
                                                 "PHYSICALDRIVE0=system.img\n"
                                                 "PHYSICALDRIVE1=ipod.img\n"
                                                 "PHYSICALDRIVE2=blank.img\n";
        folder.environment = {{"CORVINA_WMI_FIXTURE", folder.file("wmi.txt")}};
    }
};

}  // namespace

TEST_F(Drives, ANumberNamesTheDiskAndWithoutOneTheIpodIsFound) {
    const Bytes partition = partitionOf(ipod, layout);
    for (const auto& args : {std::vector<std::string>{"1", "-r", "backup.bin"},
                             std::vector<std::string>{"-r", "backup.bin"}}) {
        const ToolRun run = folder.patcher(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(folder.file("backup.bin")), partition);
    }
}

TEST_F(Drives, OtherDisksAreRefused) {
    writeFile(folder.file("fw.bin"), vendorFirmware(3, 20000));
    const std::string system = folder.file("system.img");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"0", "-w", "fw.bin"},
         "ipodpatcher: the first partition of " + system +
             " is of type 0x83, not an iPod firmware partition (type 0x00)\n"},
        {{"7", "-w", "fw.bin"}, "ipodpatcher: there is no disk \\\\.\\PHYSICALDRIVE7\n"},
    };
    for (const auto& [args, message] : cases) {
        const ToolRun run = folder.patcher(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, message);
    }
    EXPECT_EQ(readFile(system), this->system);

    std::ofstream(folder.file("wmi.txt")) << "[Win32_DiskDrive]\n"
                                             "Caption=Apple iPod USB Device\n"
                                             "Name=\\\\.\\PHYSICALDRIVE2\n"
                                             "[disks]\n"
                                             "PHYSICALDRIVE2=blank.img\n";
    const ToolRun run = folder.patcher({"-w", "fw.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: no iPod found; give its disk number or --disk\n");
}
