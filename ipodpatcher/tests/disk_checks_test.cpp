// Disks that are not an iPod's, or whose firmware partition holds no usable
// firmware, are refused with one line and left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "sample_firmware.h"
#include "test_disk.h"

using namespace tarnwick::sample;

namespace {

// One way a disk can be refused: how its image is built, the message after the `ipodpatcher: `
// prefix, and whether the fault lies only in the partition's content.
struct Refusal {
    const char* name;
    std::function<Bytes()> makeImage;
    std::string message;
    bool partitionContentFault;   // -w does not look at the partition's content
};

// An otherwise valid disk for the given layout, holding a format-3 firmware with a 20000-byte
// image 0.
Bytes diskWith(const DiskLayout& layout) { return makeDisk(layout, vendorFirmware(3, 20000)); }

// Builds a valid firmware, lets `spoil` alter it, then lays it out on a disk with the default
// layout.
Bytes diskWithFirmware(const std::function<void(Bytes&)>& spoil) {
    Bytes firmware = vendorFirmware(3, 20000);
    spoil(firmware);
    return makeDisk(DiskLayout{}, firmware);
}

const Refusal kRefusals[] = {
    {"TooSmall", [] { return Bytes(100); }, "disk.img is too small to hold a partition table", false},
    {"NoMbr",
     [] {
         Bytes disk = diskWith({});
         // Byte 510 starts the MBR boot signature, so clearing it leaves no valid MBR.
         disk[510] = 0;
         return disk;
     },
     "disk.img has no MBR partition table", false},
    {"ApplePartitionMap",
     [] {
         Bytes disk = diskWith({});
         // The "ER" at byte 0 and the "PM" at byte 512 are the signatures of an Apple partition
         // map, which is checked for separately from an MBR.
         disk[0] = 'E';
         disk[1] = 'R';
         disk[512] = 'P';
         disk[513] = 'M';
         return disk;
     },
     "disk.img has an Apple partition map; only iPods formatted for Windows (MBR partition "
     "table) are supported",
     false},
    {"FirstPartitionOfAnotherType",
     [] {
         DiskLayout layout;
         layout.firmwareType = 0x0B;
         return diskWith(layout);
     },
     "the first partition of disk.img is of type 0x0B, not an iPod firmware partition (type 0x00)",
     false},
    {"NoMusicPartition",
     [] {
         DiskLayout layout;
         // Type 0 marks the second MBR entry as unused, so there is no music partition.
         layout.musicType = 0;
         return diskWith(layout);
     },
     "disk.img has no music partition behind its firmware partition", false},
    {"MusicPartitionInsideTheFirmwarePartition",
     [] {
         Bytes disk = diskWith({});
         // Bytes 8 and 9 of the second 16-byte entry are the low half of its little-endian start
         // sector, which moves the music partition to sector 100.
         disk[446 + 16 + 8] = 100;   // the music partition starts at sector 100
         disk[446 + 16 + 9] = 0;
         return disk;
     },
     "disk.img has no music partition behind its firmware partition", false},
    {"FirmwarePartitionPastTheEnd",
     [] {
         const DiskLayout layout{};
         Bytes disk = diskWith(layout);
         // Cuts the disk 512 bytes short of the firmware partition's end, one 512-byte sector.
         disk.resize(layout.firmwareOffset() + layout.firmwareSize() - 512);
         return disk;
     },
     "the firmware partition of disk.img runs past the end of the disk (512-byte sectors)", false},
    {"NoFirmwareHeader", [] { return diskWithFirmware([](Bytes& fw) { fw[0x100] = 0; }); },
     "the firmware partition of disk.img holds no iPod firmware (no firmware header at 0x100)",
     true},
    {"UnknownFormatVersion", [] { return diskWithFirmware([](Bytes& fw) { fw[0x10A] = 4; }); },
     "the firmware partition of disk.img holds an iPod firmware of unknown format version 4", true},
    {"EmptyDirectory",
     [] {
         // Zeroes the 512 bytes from 0x4200 to 0x4400, leaving every directory entry empty.
         return diskWithFirmware([](Bytes& fw) { std::fill(fw.begin() + 0x4200, fw.begin() + 0x4400, 0); });
     },
     "the firmware partition of disk.img holds no iPod firmware (its image directory at 0x4200 "
     "is empty)",
     true},
    {"Image0BeyondThePartition",
     [] { return diskWithFirmware([](Bytes& fw) { fw[0x4200 + 16 + 3] = 0x10; }); },
     "the firmware partition of disk.img holds no usable iPod firmware (image 0 of its directory "
     "lies outside its image area)",
     true},
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusedDisk : public ::testing::TestWithParam<Refusal> {};

}  // namespace

// Each disk image is tried with every command that must refuse it, and each command must leave the
// disk and the folder as they were.
TEST_P(RefusedDisk, IsLeftAsItWasWithOneLineSayingWhy) {
    const Refusal& r = GetParam();
    DiskFolder folder;
    const Bytes image = r.makeImage();
    writeFile(folder.file("disk.img"), image);
    writeFile(folder.file("fw.bin"), vendorFirmware(3, 20000));
    writeFile(folder.file("loader.bin"), patternBytes(0x3000, 7));

    std::vector<std::vector<std::string>> commands{{"-r", "backup.bin"}, {"-ab", "loader.bin"}};
    // A write replaces the partition's content, so it is tried only on disks whose fault lies in
    // the table or the layout.
    if (!r.partitionContentFault) commands.push_back({"-w", "fw.bin"});
    for (auto args : commands) {
        SCOPED_TRACE(args[0]);
        // The explicit `--sector-size 512` keeps the partition offsets of these 512-byte images
        // independent of any detection.
        args.insert(args.begin(), {"--disk", "disk.img", "--sector-size", "512"});
        const ToolRun run = folder.patcher(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ipodpatcher: " + r.message + "\n");
        EXPECT_EQ(readFile(folder.file("disk.img")), image);
        // A refused `-r` must not leave a partial output file behind.
        EXPECT_FALSE(std::filesystem::exists(folder.file("backup.bin")));
        // A refusal comes before the backup, so no backup file may exist.
        EXPECT_EQ(folder.backupFiles(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDisk, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// -w checks the file and what it replaces: a partition holding no firmware
// is not an iPod's (a write that was interrupted is undone by --recover).
TEST(WriteCheck, IsOnTheFileAndOnThePartition) {
    DiskFolder folder;
    const DiskLayout layout{};
    const Bytes before = makeDisk(layout, vendorFirmware(3, 20000));
    // A disk whose firmware partition is all zero bytes, as after an interrupted write.
    const Bytes wiped = makeDisk(layout, Bytes(layout.firmwareSize()));
    Bytes notFirmware = vendorFirmware(3, 20000);
    // Damages the firmware header of the file to be written, while the disk stays valid.
    notFirmware[0x101] = 0;
    writeFile(folder.file("other.bin"), notFirmware);
    // A valid format-2 firmware, so the only fault in the second case is the wiped partition.
    writeFile(folder.file("fw.bin"), vendorFirmware(2, 20000));

    const std::pair<Bytes, std::vector<std::string>> cases[] = {
        {before, {"-w", "other.bin"}},
        {wiped, {"-w", "fw.bin"}},
    };
    const std::string messages[] = {
        "ipodpatcher: other.bin holds no iPod firmware (no firmware header at 0x100)\n",
        "ipodpatcher: the firmware partition of disk.img holds no iPod firmware (no firmware "
        "header at 0x100)\n"};
    // Each case is paired by index with its message, and in both cases the disk must stay
    // unchanged with no backup made.
    for (size_t i = 0; i < 2; ++i) {
        writeFile(folder.file("disk.img"), cases[i].first);
        auto args = cases[i].second;
        args.insert(args.begin(), {"--disk", "disk.img", "--sector-size", "512"});
        const ToolRun run = folder.patcher(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, messages[i]);
        EXPECT_EQ(readFile(folder.file("disk.img")), cases[i].first);
        EXPECT_EQ(folder.backupFiles(), std::vector<std::string>{});
    }
}
