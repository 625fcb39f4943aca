// Reading the firmware partition into a file and writing a file back.
#include <gtest/gtest.h>

#include <filesystem>

#include "disk.h"
#include "failure.h"
#include "firmware_partition.h"
#include "sample_firmware.h"
#include "stopped_tool.h"
#include "test_disk.h"

using namespace tarnwick::sample;

namespace {

// Starts from the default DiskLayout and changes only the sector size, except for 2048-byte
// sectors, where the firmware start and the firmware and music sector counts are also set. Any
// other size keeps the default counts.
DiskLayout layoutWithSectors(unsigned sectorSize) {
    DiskLayout layout;
    layout.sectorSize = sectorSize;
    if (sectorSize == 2048) {
        layout.firmwareStart = 16;
        layout.firmwareSectors = 512;
        layout.musicSectors = 16;
    }
    return layout;
}

// The parameter is the sector size, 512 or 2048, as listed at the instantiation below.
class RoundTrip : public ::testing::TestWithParam<unsigned> {};

}  // namespace

TEST_P(RoundTrip, ReadGivesThePartitionAndWritingItBackRestoresIt) {
    const DiskLayout layout = layoutWithSectors(GetParam());
    // The 512 case passes no --sector-size, so the tool must settle on 512 by itself. The 2048
    // case names its size.
    const std::vector<std::string> disk =
        GetParam() == 512 ? std::vector<std::string>{"--disk", "disk.img"}
                          : std::vector<std::string>{"--disk", "disk.img", "--sector-size", "2048"};
    // args is taken by value, so each call gets its own copy with the disk options put in front of
    // the step's own options.
    auto withDisk = [&](std::vector<std::string> args) {
        args.insert(args.begin(), disk.begin(), disk.end());
        return args;
    };
    DiskFolder folder;
    const Bytes original = makeDisk(layout, vendorFirmware(3, 50000));
    writeFile(folder.file("disk.img"), original);

    // -r copies the whole firmware partition, not just the firmware in it. The file must equal
    // partitionOf, and stderr must be empty.
    ToolRun run = folder.patcher(withDisk({"-r", "backup.bin"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(folder.file("backup.bin")), partitionOf(original, layout));

    // The image is replaced by one with a different firmware, so the following -w must bring back
    // every byte of the original. The whole image is compared, so bytes outside the partition are
    // checked as well.
    writeFile(folder.file("disk.img"), makeDisk(layout, vendorFirmware(2, 70000)));
    run = folder.patcher(withDisk({"-w", "backup.bin"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder.file("disk.img")), original);
}

INSTANTIATE_TEST_SUITE_P(SectorSizes, RoundTrip, ::testing::Values(512u, 2048u));

// Without --sector-size, an image's sectors are the size with which its
// firmware partition holds a firmware; with neither size it is refused.
TEST(SectorSize, OfAnImageIsTheOneThatFitsOrMustBeGiven) {
    DiskFolder folder;
    const DiskLayout layout = layoutWithSectors(2048);
    const Bytes original = makeDisk(layout, vendorFirmware(3, 50000));
    writeFile(folder.file("disk.img"), original);
    // No --sector-size is given, so the tool has to find that 2048 is the size at which the
    // partition holds a firmware.
    ToolRun run = folder.patcher({"--disk", "disk.img", "-r", "backup.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder.file("backup.bin")), partitionOf(original, layout));

    // Forcing 512 on a 2048-sector image points the tool at a region with no firmware header, and
    // it refuses with status 1.
    run = folder.patcher({"--disk", "disk.img", "--sector-size", "512", "-r", "backup.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: the firmware partition of disk.img holds no iPod firmware "
                       "(no firmware header at 0x100)\n");

    // The partition is filled with a zero buffer that has no firmware header, so neither sector
    // size fits. The message reports both attempts and asks for --sector-size.
    writeFile(folder.file("disk.img"), makeDisk(layout, Bytes(layout.firmwareSize())));
    run = folder.patcher({"--disk", "disk.img", "-r", "backup.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: cannot tell the sector size of disk.img; with 512-byte "
                       "sectors, the firmware partition of disk.img holds no iPod firmware (no "
                       "firmware header at 0x100); with 2048-byte sectors, the firmware partition "
                       "of disk.img holds no iPod firmware (no firmware header at 0x100); pass "
                       "--sector-size 512 or 2048\n");
}

TEST(Write, OfAShorterFileKeepsTheRestOfThePartitionAndEverythingOutside) {
    DiskFolder folder;
    const DiskLayout layout{};
    // The old firmware (an OS of 200000) is far longer than the new one (30000). The tail of the
    // old firmware must therefore survive past the new file's end.
    const Bytes before = makeDisk(layout, vendorFirmware(3, 200000));
    writeFile(folder.file("disk.img"), before);
    const Bytes firmware = vendorFirmware(2, 30000);
    writeFile(folder.file("fw.bin"), firmware);

    const ToolRun run = folder.patcher({"--disk", "disk.img", "-w", "fw.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes after = readFile(folder.file("disk.img"));
    Bytes expected = partitionOf(before, layout);
    // The expected partition is the old one with only its first firmware.size() bytes overwritten
    // by the new file.
    std::copy(firmware.begin(), firmware.end(), expected.begin());
    EXPECT_EQ(partitionOf(after, layout), expected);
    EXPECT_EQ(outsidePartitionOf(after, layout), outsidePartitionOf(before, layout));
}

TEST(Write, OfAFileLargerThanThePartitionIsRefusedBeforeWriting) {
    DiskFolder folder;
    const DiskLayout layout{};
    const Bytes before = makeDisk(layout, vendorFirmware(3, 20000));
    writeFile(folder.file("disk.img"), before);
    // An OS image as large as the whole partition, plus the header and the updater slot, makes the
    // file larger than the partition.
    const Bytes firmware = vendorFirmware(3, layout.firmwareSize());
    writeFile(folder.file("fw.bin"), firmware);

    const ToolRun run = folder.patcher({"--disk", "disk.img", "-w", "fw.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: fw.bin (" + std::to_string(firmware.size()) +
                           " bytes) does not fit the firmware partition of disk.img (" +
                           std::to_string(layout.firmwareSize()) + " bytes)\n");
    // An unchanged image shows that the refusal came before any byte was written.
    EXPECT_EQ(readFile(folder.file("disk.img")), before);
}

TEST(Read, RefusesToReadTheDiskIntoItself) {
    DiskFolder folder;
    const Bytes before = makeDisk(DiskLayout{}, vendorFirmware(3, 20000));
    writeFile(folder.file("disk.img"), before);
    // "./disk.img" names the disk under a different spelling. The tool has to see that it is the
    // same file, not just compare the strings.
    const ToolRun run = folder.patcher({"--disk", "disk.img", "-r", "./disk.img"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: ./disk.img is the disk itself; choose another file to read into\n");
    EXPECT_EQ(readFile(folder.file("disk.img")), before);
}

TEST(Read, ThatFailsPartWayLeavesNoFile) {
    DiskFolder folder;
    writeFile(folder.file("disk.img"), makeDisk(DiskLayout{}, vendorFirmware(3, 20000)));
    // The test fault variable makes the read fail part-way through.
    folder.environment = {{"IPODPATCHER_TEST_FAULT", "read-error:300000"}};
    const ToolRun run = folder.patcher({"--disk", "disk.img", "-r", "backup.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: reading disk.img failed: injected fault\n");
    // A failed read must leave no partial backup.bin behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("backup.bin")));
}

// The guard refuses every byte outside the partition before the disk is
// touched, whatever its caller asks for.
TEST(WriteGuard, RefusesBytesOutsideThePartition) {
    DiskFolder folder;
    const DiskLayout layout{};
    const Bytes before = makeDisk(layout, vendorFirmware(3, 20000));
    writeFile(folder.file("disk.img"), before);
    // The guard is tested directly on a Disk and FirmwarePartition built over the image, without
    // running the tool.
    ipodpatcher::Disk disk(folder.file("disk.img"), "disk.img", ipodpatcher::Disk::Access::ReadWrite);
    ipodpatcher::FirmwarePartition partition(disk, {layout.firmwareOffset(), layout.firmwareSize()});
    const Bytes block(1024, 0xEE);
    const std::pair<uint64_t, size_t> outside[] = {
        {layout.firmwareSize() - 512, 1024}, {layout.firmwareSize(), 1}, {~uint64_t(0) - 10, 1024}};
    for (const auto& [offset, length] : outside)
        EXPECT_THROW(partition.write(offset, block.data(), length), ipodpatcher::Failure) << offset;
    EXPECT_EQ(readFile(folder.file("disk.img")), before);
}

// Each write keeps a backup; of one disk's backups the five newest stay.
TEST(Backups, OfADiskAreTheFiveNewest) {
    DiskFolder folder;
    const DiskLayout layout{};
    writeFile(folder.file("disk.img"), makeDisk(layout, vendorFirmware(3, 20000)));
    writeFile(folder.file("a.bin"), vendorFirmware(2, 30000));
    writeFile(folder.file("b.bin"), vendorFirmware(3, 40000));
    std::vector<std::string> made;
    for (int i = 0; i < 7; ++i) {
        // Odd i writes a.bin and even i writes b.bin, so each write changes the partition.
        const ToolRun run = folder.patcher({"--disk", "disk.img", "-w", i % 2 ? "a.bin" : "b.bin"});
        ASSERT_EQ(run.status, 0) << run.err;
        // The backup's path is taken from stdout by dropping its first 8 characters and its last
        // character. Only the file name is kept.
        made.push_back(std::filesystem::path(run.out.substr(8, run.out.size() - 9)).filename().string());
    }
    // After seven writes the two oldest are gone. backupFiles() sorts by name, so this also
    // requires backup names to sort in the order they were made.
    EXPECT_EQ(folder.backupFiles(), std::vector<std::string>(made.begin() + 2, made.end()));
}

TEST(Recover, WithNoInterruptedWriteChangesNothing) {
    DiskFolder folder;
    const Bytes before = makeDisk(DiskLayout{}, vendorFirmware(3, 20000));
    writeFile(folder.file("disk.img"), before);
    const ToolRun run = folder.patcher({"--disk", "disk.img", "--recover"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nothing to recover on disk.img\n");
    EXPECT_EQ(readFile(folder.file("disk.img")), before);
}

// An interrupted write is found again whichever way the disk is named later
// (here an inherited descriptor with a serial number), and a journal never
// stands for another disk.
TEST(InterruptedWrite, IsFoundByItsDiskNotByItsName) {
    DiskFolder folder;
    const DiskLayout layout{};
    const Bytes original = makeDisk(layout, vendorFirmware(3, 200000));
    writeFile(folder.file("disk.img"), original);
    // Another iPod of the same size: its music partition has its own volume
    // serial number (FAT32, at 0x43 of the partition's boot sector).
    Bytes other = makeDisk(layout, vendorFirmware(2, 100000));
    other[layout.firmwareOffset() + layout.firmwareSize() + 0x43] ^= 0x5A;
    writeFile(folder.file("other.img"), other);
    writeFile(folder.file("fw.bin"), vendorFirmware(2, 300000));
    {
        // Stopped at its first write to the partition, after backup and journal.
        StoppedTool tool(folder, {"--disk", "disk.img", "-w", "fw.bin"}, 4);
        ASSERT_TRUE(tool.stopped());
    }
    // Writing to other.img succeeds, so disk.img's pending journal is not taken for this different
    // disk.
    ToolRun run = folder.patcher({"--disk", "other.img", "-w", "fw.bin"});
    EXPECT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> viaDescriptor = {
        "-c", "exec 5<>disk.img; exec \"$0\" --disk /dev/fd/5 --serial X1 \"$@\"", IPODPATCHER_PATH};
    auto throughDescriptor = [&](std::vector<std::string> args) {
        args.insert(args.begin(), viaDescriptor.begin(), viaDescriptor.end());
        // The same XDG_DATA_HOME as patcher(), so this run sees the same backups and journal.
        Environment variables{{"XDG_DATA_HOME", folder.file("data")}};
        return runProgram("/bin/sh", args, folder.dir.path(), variables);
    };
    run = throughDescriptor({"-w", "fw.bin"});
    // With the interrupted write still pending, a new write on the same disk must not succeed. The
    // test expects status 5.
    EXPECT_EQ(run.status, 5) << run.err;
    run = throughDescriptor({"--recover"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Recovery through the descriptor restores the image byte for byte.
    EXPECT_EQ(readFile(folder.file("disk.img")), original);
    // Once recovered, a plain write by file name goes through again.
    run = folder.patcher({"--disk", "disk.img", "-w", "fw.bin"});
    EXPECT_EQ(run.status, 0) << run.err;
}
