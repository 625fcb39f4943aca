// Disks named by number, and the iPod found without one, through the
// management service's fixture (which maps drive numbers to disk images).
#include <gtest/gtest.h>

#include <fstream>

#include "sample_firmware.h"
#include "test_disk.h"

using namespace tarnwick::sample;

namespace {

// Drive 0 is a system disk, drive 1 the iPod, drive 2 an "iPod" whose
// partition table is not an iPod's, drive 3 a disk laid out like an iPod
// but not captioned as one.
struct Drives : ::testing::Test {
    // The folder also holds the fixture that maps drive names to the images below.
    DiskFolder folder;
    const DiskLayout layout{};
    Bytes ipod;
    // Kept so that tests can check the system disk was never written.
    Bytes system;

    void SetUp() override {
        ipod = makeDisk(layout, vendorFirmware(3, 20000));
        system = makeDisk(layout, vendorFirmware(3, 20000));
        // Byte 4 of the first MBR entry is its type; 0x83 makes an otherwise iPod-like disk fail
        // the firmware partition check.
        system[446 + 4] = 0x83;
        writeFile(folder.file("ipod.img"), ipod);
        writeFile(folder.file("system.img"), system);
        // 4096 zero bytes, a disk with no partition table at all.
        writeFile(folder.file("blank.img"), Bytes(4096));
        // Laid out like an iPod, but captioned as a generic flash disk, so a search by caption
        // does not pick it.
        writeFile(folder.file("lookalike.img"), makeDisk(layout, vendorFirmware(2, 30000)));
        // Each `[Win32_DiskDrive]` section describes one drive, listed out of numeric order, and
        // only drive 1 has a serial number; `[disks]` then maps each physical drive name to its
        // image file.
        std::ofstream(folder.file("wmi.txt")) << "[Win32_DiskDrive]\n"
                                                 "Caption=Generic Flash Disk USB Device\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE3\n"
                                                 "[Win32_DiskDrive]\n"
                                                 "Caption=ST3500 SATA Disk\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE0\n"
                                                 "[Win32_DiskDrive]\n"
                                                 "Caption=Apple iPod USB Device\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE2\n"
                                                 "[Win32_DiskDrive]\n"
                                                 "Caption=Apple iPod USB Device\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE1\n"
                                                 "SerialNumber=000A27001A2B3C4D\n"
                                                 "[disks]\n"
                                                 "PHYSICALDRIVE0=system.img\n"
                                                 "PHYSICALDRIVE3=lookalike.img\n"
                                                 "PHYSICALDRIVE1=ipod.img\n"
                                                 "PHYSICALDRIVE2=blank.img\n";
        // The tool reads the fixture named by `CORVINA_WMI_FIXTURE`, so the drive list and images
        // come from this folder.
        folder.environment = {{"CORVINA_WMI_FIXTURE", folder.file("wmi.txt")}};
    }
};

}  // namespace

TEST_F(Drives, ANumberNamesTheDiskAndWithoutOneTheIpodIsFound) {
    const Bytes partition = partitionOf(ipod, layout);
    // Named by number or found by search, the read must come from `ipod.img`, even though drive 2
    // is also captioned as an iPod and is listed before drive 1.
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

    // Leaves only drive 2, whose blank image cannot be an iPod, so the search finds none.
    std::ofstream(folder.file("wmi.txt")) << "[Win32_DiskDrive]\n"
                                             "Caption=Apple iPod USB Device\n"
                                             "Name=\\\\.\\PHYSICALDRIVE2\n"
                                             "[disks]\n"
                                             "PHYSICALDRIVE2=blank.img\n";
    const ToolRun run = folder.patcher({"-w", "fw.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: no iPod found; give its disk number or --disk\n");
}

TEST_F(Drives, BackupsOfADiskByNumberAreNamedByItsSerialNumber) {
    writeFile(folder.file("fw.bin"), vendorFirmware(2, 20000));
    const ToolRun run = folder.patcher({"1", "-w", "fw.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto backups = folder.backupFiles();
    ASSERT_EQ(backups.size(), 1u);
    // `rfind(prefix, 0) == 0` checks that the backup's name starts with the drive's serial number
    // from the fixture.
    EXPECT_EQ(backups[0].rfind("ipod-000A27001A2B3C4D_", 0), 0u) << backups[0];
    // The backup holds the partition as it was before the write.
    EXPECT_EQ(readFile(folder.onlyBackup()), partitionOf(ipod, layout));
}

// The management service tells the sector size of a disk by number; a disk
// image of 2048-byte sectors is read with them, and one that does not hold a
// firmware with the size the service tells is refused.
TEST(DiskNumber, HasTheSectorSizeTheManagementServiceTells) {
    DiskFolder folder;
    // 2048-byte sectors: the firmware partition starts at sector 16 and spans 512 sectors, 1 MiB,
    // with a 16-sector music partition behind it.
    DiskLayout layout;
    layout.sectorSize = 2048;
    layout.firmwareStart = 16;
    layout.firmwareSectors = 512;
    layout.musicSectors = 16;
    const Bytes disk = makeDisk(layout, vendorFirmware(3, 50000));
    writeFile(folder.file("ipod.img"), disk);
    writeFile(folder.file("fw.bin"), vendorFirmware(2, 20000));
    folder.environment = {{"CORVINA_WMI_FIXTURE", folder.file("wmi.txt")}};
    // A fixture that reports 2048 lets both the read by number and the search succeed; one that
    // reports 512 makes the read fail and leaves no iPod to find.
    for (const auto& [size, status] : {std::pair{"2048", 0}, std::pair{"512", 1}}) {
        // The fixture is rewritten for each pass, and the tool reads it anew on each run.
        std::ofstream(folder.file("wmi.txt")) << "[Win32_DiskDrive]\n"
                                                 "BytesPerSector=" << size << "\n"
                                                 "Caption=Apple iPod USB Device\n"
                                                 "Name=\\\\.\\PHYSICALDRIVE1\n"
                                                 "[disks]\n"
                                                 "PHYSICALDRIVE1=ipod.img\n";
        ToolRun run = folder.patcher({"1", "-r", "read.bin"});
        EXPECT_EQ(run.status, status) << run.err;
        if (status == 0) {
            EXPECT_EQ(readFile(folder.file("read.bin")), partitionOf(disk, layout));
        }
        // Without a number, the iPod must be found by searching with the sector size the fixture
        // reports.
        run = folder.patcher({"-w", "fw.bin"});
        EXPECT_EQ(run.status, status == 0 ? 0 : 1) << run.err;
        if (status != 0) {
            EXPECT_EQ(run.err, "ipodpatcher: no iPod found; give its disk number or --disk\n");
        }
    }
}
