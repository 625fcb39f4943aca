// The partition tool on real block devices: loop devices with 512- and
// 2048-byte sectors, written whole, killed at every step of a write, failing
// part-way, shared by two writers and opened by a user without access.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "block_device.h"
#include "loop_device.h"
#include "sample_firmware.h"
#include "stopped_tool.h"
#include "test_disk.h"

using namespace tarnwick::sample;
namespace fs = std::filesystem;

namespace {

// A firmware partition of 3 MB, so that a write takes several blocks.
DiskLayout smallLayout(unsigned sectorSize) {
    // The firmware partition starts at sector 16 for 2048-byte sectors and 63 for 512. It is 6144
    // or 1536 sectors long (3 MiB), and the music partition is 2048 or 512 sectors (1 MiB).
    DiskLayout layout;
    layout.sectorSize = sectorSize;
    layout.firmwareStart = sectorSize == 2048 ? 16 : 63;
    layout.firmwareSectors = uint32_t(3 * 1024 * 1024 / sectorSize);
    layout.musicSectors = uint32_t(1024 * 1024 / sectorSize);
    return layout;
}

std::string writtenImage(const DiskFolder& folder, const Bytes& bytes) {
    // The image file that the loop device is attached over.
    writeFile(folder.file("disk.img"), bytes);
    return folder.file("disk.img");
}

// A loop device over an iPod disk whose firmware partition holds a vendor
// firmware, and a smaller firmware of another generation to write.
struct Device {
    // Members are built in declaration order: folder and firmware, then layout and original, and
    // loop last, so the loop device is attached over an image that folder and original already
    // hold. The body then adds the firmware and a 0x3000-byte loader file for -w and -ab.
    explicit Device(unsigned sectorSize, DiskLayout tableLayout)
        : layout(tableLayout),
          original(makeDisk(layout, vendorFirmware(3, 2500000))),
          loop(writtenImage(folder, original), sectorSize) {
        writeFile(folder.file("fw.bin"), firmware);
        writeFile(folder.file("loader.bin"), patternBytes(0x3000, 7));
    }
    explicit Device(unsigned sectorSize) : Device(sectorSize, smallLayout(sectorSize)) {}

    ToolRun patcher(std::vector<std::string> args) const {
        // Every run names the loop device explicitly.
        args.insert(args.begin(), {"--disk", loop.path()});
        return folder.patcher(args);
    }
    // The partition with the firmware written over its start.
    Bytes partitionWithFirmware() const {
        // The partition expected after -w: the firmware over its start, and the original bytes
        // behind it.
        Bytes partition = partitionOf(original, layout);
        std::copy(firmware.begin(), firmware.end(), partition.begin());
        return partition;
    }
    bool journalPending() const {
        // A name longer than 8 characters that ends in the 8-character ".journal" suffix.
        for (const auto& name : folder.backupFiles())
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".journal") == 0) return true;
        return false;
    }

    DiskFolder folder;
    const Bytes firmware = vendorFirmware(2, 2300000);
    DiskLayout layout;
    Bytes original;
    LoopDevice loop;
};

// The partition's name as the tool's messages spell it.
std::string partitionName(const Device& device) { return "the firmware partition of " + device.loop.path(); }

class OnDevice : public ::testing::TestWithParam<unsigned> {};

}  // namespace

TEST_P(OnDevice, WriteChangesOnlyThePartitionAndSavesItFirst) {
    Device device(GetParam());
    REQUIRE_ATTACHED(device.loop);

    // A successful -w prints only the backup line; the disk changes inside the partition only, and
    // the backup holds the old partition.
    ToolRun run = device.patcher({"-w", "fw.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "backup: " + device.folder.onlyBackup() + "\n");
    const Bytes after = device.loop.read();
    EXPECT_EQ(partitionOf(after, device.layout), device.partitionWithFirmware());
    EXPECT_EQ(outsidePartitionOf(after, device.layout), outsidePartitionOf(device.original, device.layout));
    EXPECT_EQ(readFile(device.folder.onlyBackup()), partitionOf(device.original, device.layout));

    // Reading back through -r must give exactly the partition as written.
    run = device.patcher({"-r", "read.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(device.folder.file("read.bin")), device.partitionWithFirmware());

    // The other of the two sector sizes. A --sector-size that contradicts the device is refused
    // with both sizes named, and the disk is left unchanged.
    const std::string other = GetParam() == 512 ? "2048" : "512";
    run = device.patcher({"--sector-size", other, "-w", "fw.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: " + device.loop.path() + " has " + std::to_string(GetParam()) +
                           "-byte sectors, not " + other + " as --sector-size says\n");
    EXPECT_EQ(device.loop.read(), after);
}

// Runs each OnDevice test once with 512-byte and once with 2048-byte sectors.
INSTANTIATE_TEST_SUITE_P(SectorSizes, OnDevice, ::testing::Values(512u, 2048u));

// A table counting 512-byte units on a 2048-byte device points at the wrong
// bytes, here past the end of the device: nothing is written.
TEST(OnDevice2048, ATableIn512ByteUnitsIsRefused) {
    DiskLayout table = smallLayout(512);
    // 63 + 6144 + 2049 is 8256 sectors of 512 bytes, which is 2064 of 2048. Read in 2048-byte
    // units, the table puts the firmware end at (63 + 6144) × 2048 = 12,711,936 bytes.
    table.musicSectors += 1;   // the disk a whole number of 2048-byte sectors
    Device device(2048, table);
    REQUIRE_ATTACHED(device.loop);
    const Bytes before = device.loop.read();
    // Both writes are refused while the session is being opened, so no backup is saved and the
    // disk is untouched.
    for (const auto& operation : {"-w", "-ab"}) {
        const ToolRun run = device.patcher({operation, operation == std::string("-w") ? "fw.bin" : "loader.bin"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ipodpatcher: " + partitionName(device) +
                               " runs past the end of the disk (2048-byte sectors)\n");
    }
    EXPECT_EQ(device.loop.read(), before);
    EXPECT_EQ(device.folder.backupFiles(), std::vector<std::string>{});
}

// Killed at any step of -w or -ab, the partition holds the old content or
// the new one; or a write is pending, new writes are refused, and --recover
// puts the old content back.
struct KillCase {
    unsigned sectorSize;
    std::vector<std::string> operation;
};

// Gives each parameter a readable description in test output.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.operation[0] << " on " << c.sectorSize; }

class KilledWrite : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWrite, LeavesTheOldOrTheNewContentOrOneToRecover) {
    Device device(GetParam().sectorSize);
    REQUIRE_ATTACHED(device.loop);
    const auto& operation = GetParam().operation;
    const Bytes outside = outsidePartitionOf(device.original, device.layout);
    const Bytes old = partitionOf(device.original, device.layout);

    // A full run first records the new content. The ASSERT_NE makes sure the old and new content
    // can be told apart after a kill.
    ASSERT_EQ(device.patcher(operation).status, 0);
    const Bytes written = partitionOf(device.loop.read(), device.layout);
    ASSERT_NE(written, old);

    int kills = 0, recoveries = 0;
    for (int step = 1; step < 40; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        // Each step starts from the original image, so every kill point is tested on the same
        // disk.
        device.loop.write(device.original);
        auto args = operation;
        args.insert(args.begin(), {"--disk", device.loop.path()});
        // A run held at its step-th stopping point. When it never stops there, it finished on its
        // own and must have succeeded, and later steps would find nothing to stop at.
        StoppedTool tool(device.folder, args, step);
        if (!tool.stopped()) {
            EXPECT_EQ(tool.exitStatus(), 0);
            break;
        }
        tool.kill();
        ++kills;
        const Bytes now = device.loop.read();
        // No kill point may touch bytes outside the partition.
        EXPECT_EQ(outsidePartitionOf(now, device.layout), outside);
        const Bytes partition = partitionOf(now, device.layout);
        if (!device.journalPending()) {
            EXPECT_TRUE(partition == old || partition == written);
            continue;
        }
        ++recoveries;
        // With a journal left, a new write must be refused with status 5. --recover must then
        // bring back the original image byte for byte and remove the journal.
        ToolRun run = device.patcher(operation);
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.err, "ipodpatcher: a write to " + device.loop.path() +
                               " was interrupted; run ipodpatcher --recover on it before writing again\n");
        run = device.patcher({"--recover"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("restored: " + device.folder.backupFolder() + "/", 0), 0u) << run.out;
        EXPECT_EQ(device.loop.read(), device.original);
        EXPECT_FALSE(device.journalPending());
    }
    // These minimums show the loop really covered the stages both before and after the journal.
    EXPECT_GE(kills, 6);
    EXPECT_GE(recoveries, 3);
    // Only the five newest backups stay.
    EXPECT_LE(device.folder.backupFiles().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, KilledWrite,
    ::testing::Values(KillCase{512, {"-w", "fw.bin"}}, KillCase{2048, {"-w", "fw.bin"}},
                      KillCase{512, {"-ab", "loader.bin"}}, KillCase{2048, {"-ab", "loader.bin"}}),
    [](const auto& info) {
        // Test names such as "Write512" and "AddBootLoader2048".
        return std::string(info.param.operation[0] == "-w" ? "Write" : "AddBootLoader") +
               std::to_string(info.param.sectorSize);
    });

// A write that fails part-way or reads back differently is undone from the
// backup, and the tool says so.
TEST(FailedWrite, IsRestoredFromTheBackup) {
    Device device(512);
    REQUIRE_ATTACHED(device.loop);
    const std::string disk = device.loop.path();
    // Each fault injected through the environment is paired with the message that must come before
    // the note about the restore.
    const std::pair<std::string, std::string> cases[] = {
        {"write-error:0", "writing " + disk + " failed: Input/output error"},
        {"write-error:1500000", "writing " + disk + " failed: Input/output error"},
        {"disk-full:2097152", "writing " + disk + " failed: No space left on device"},
        {"lost-write:1048576", "what was written to " + partitionName(device) +
                                   " reads back differently (within 1048576 bytes at 1048576)"},
    };
    for (const auto& [fault, reason] : cases) {
        SCOPED_TRACE(fault);
        device.folder.environment = {{"IPODPATCHER_TEST_FAULT", fault}};
        const ToolRun run = device.patcher({"-w", "fw.bin"});
        // Strips the 8-character "backup: " prefix and the trailing newline to get the backup
        // path.
        const std::string backup = run.out.substr(8, run.out.size() - 9);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ipodpatcher: " + reason + "; " + partitionName(device) +
                               " was restored from " + backup + "\n");
        // After every fault, the disk is the original again, the backup is intact and no journal
        // is left.
        EXPECT_EQ(device.loop.read(), device.original);
        EXPECT_EQ(readFile(backup), partitionOf(device.original, device.layout));
        EXPECT_FALSE(device.journalPending());
    }
}

TEST(TwoWriters, TheSecondIsRefusedAsBusyWhileTheFirstHoldsTheDisk) {
    Device device(512);
    REQUIRE_ATTACHED(device.loop);
    // The first writer is held at its first stopping point while it keeps the disk locked.
    StoppedTool first(device.folder, {"--disk", device.loop.path(), "-w", "fw.bin"}, 1);
    ASSERT_TRUE(first.stopped());
    // Both a loader write and a plain read are refused as busy with status 4: even a read-only run
    // cannot take the lock while a writer holds it.
    for (const auto& operation : std::vector<std::vector<std::string>>{{"-ab", "loader.bin"}, {"-r", "x.bin"}}) {
        const ToolRun run = device.patcher(operation);
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.err, "ipodpatcher: " + device.loop.path() +
                               " is busy: another program is working on it\n");
    }
    EXPECT_EQ(device.loop.read(), device.original);
    first.kill();
    // Once the holder is killed, a new write is accepted: the lock is released, and the stop came
    // before any journal was written.
    EXPECT_EQ(device.patcher({"-w", "fw.bin"}).status, 0);
}

// A user without access to the disk is told so and how to get it; through
// a descriptor opened for them (as UDisks2 hands it over) the write works.
TEST(Permission, IsNamedAndAnInheritedDescriptorGetsAround) {
    Device device(512);
    REQUIRE_ATTACHED(device.loop);
    // The folder is opened to everyone so that the unprivileged user can reach the files; mode
    // 0660 takes that user's access to the device away.
    fs::permissions(device.folder.dir.path(), fs::perms::all);
    ::chmod(device.loop.path().c_str(), 0660);
    // setpriv runs the tool as nobody/nogroup with no supplementary groups.
    const std::vector<std::string> nobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    const std::string ways = "ipodpatcher: to allow it, install the udev rule "
                             "packaging/udev/70-corvina-ipod.rules to /usr/lib/udev/rules.d or "
                             "/etc/udev/rules.d and attach the iPod again, or run ipodpatcher "
                             "with sudo\n";
    auto asNobody = [&](std::vector<std::string> args) {
        args.insert(args.begin(), IPODPATCHER_PATH);
        args.insert(args.begin(), nobody.begin(), nobody.end());
        return runProgram("/usr/bin/setpriv", args, device.folder.dir.path(),
                          {{"XDG_DATA_HOME", device.folder.file("data")}, {"CORVINA_WMI_FIXTURE", device.folder.file("wmi.txt")}});
    };
    // A drive listing that maps a disk with a caption to the loop device, so the tool can find the
    // disk without --disk.
    std::ofstream(device.folder.file("wmi.txt")) << "[Win32_DiskDrive]\n"
                                                    "Caption=Apple iPod USB Device\n"
                                                    "Name=\\\\.\\PHYSICALDRIVE1\n"
                                                    "[disks]\n"
                                                    "PHYSICALDRIVE1=" + device.loop.path() + "\n";
    // With an explicit --disk, the message names the path and the image file behind it, then the
    // ways to get access.
    ToolRun run = asNobody({"--disk", device.loop.path(), "-r", "x.bin"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "ipodpatcher: permission denied on " + device.loop.path() + " (" +
                           device.folder.file("disk.img") + ")\n" + ways);
    // A disk found through the listing, with or without the "1" selector, is named by its caption
    // instead.
    for (const auto& args : std::vector<std::vector<std::string>>{{"-w", "fw.bin"}, {"1", "-w", "fw.bin"}}) {
        run = asNobody(args);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "ipodpatcher: permission denied on " + device.loop.path() +
                               " (Apple iPod USB Device)\n" + ways);
    }
    EXPECT_EQ(device.loop.read(), device.original);

    std::vector<std::string> script = nobody;
    // The shell, still running as the test user, opens the device read-write as descriptor 5 (its
    // $0). It then execs setpriv, so the unprivileged tool inherits the open descriptor and writes
    // through /dev/fd/5.
    script.insert(script.begin(), {"-c", "exec 5<>\"$0\"; exec setpriv \"$@\"", device.loop.path()});
    for (const std::string& arg : {std::string(IPODPATCHER_PATH), std::string("--disk"), std::string("/dev/fd/5"),
                                   std::string("--serial"), std::string("8K/52 X"), std::string("-w"), std::string("fw.bin")})
        script.push_back(arg);
    run = runProgram("/bin/sh", script, device.folder.dir.path(), {{"XDG_DATA_HOME", device.folder.file("data")}});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string backup = device.folder.onlyBackup();
    // The backup name starts with the given serial, with its slash and space turned into dashes.
    EXPECT_EQ(fs::path(backup).filename().string().rfind("ipod-8K-52-X_", 0), 0u) << backup;
    EXPECT_EQ(run.out, "backup: " + backup + "\n");
    EXPECT_EQ(partitionOf(device.loop.read(), device.layout), device.partitionWithFirmware());
}

// A mounted firmware partition stops a write; a mounted music partition is
// the normal state and does not. (Loop devices here get no partitions, so
// the check reads a sysfs folder and a mount table made for the test.)
TEST(MountedPartition, IsTheFirstPartitionOfTheDisk) {
    DiskFolder folder;
    const fs::path disk = folder.file("sys/sdb");
    // A fake sysfs disk with partition 1 at device 8:17 and partition 2 at 8:18.
    for (const auto& [name, number, dev] : {std::tuple{"sdb1", "1", "8:17"}, std::tuple{"sdb2", "2", "8:18"}}) {
        fs::create_directories(disk / name);
        std::ofstream(disk / name / "partition") << number << "\n";
        std::ofstream(disk / name / "dev") << dev << "\n";
    }
    const std::string table = folder.file("mountinfo");
    auto mounted = [&](const std::string& device) {
        // Each mountinfo line carries the mounted device's major:minor number as its third field;
        // only the line for the tested device changes.
        std::ofstream(table) << "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
                                "97 29 " << device << " / /media/ipod rw,relatime - vfat /dev/x rw\n";
        return ipodpatcher::firstPartitionMounted(disk.string(), table);
    };
    // Only the first partition counts: 8:18 is the music partition, and 8:1 is not a partition of
    // this disk.
    EXPECT_TRUE(mounted("8:17"));
    EXPECT_FALSE(mounted("8:18"));
    EXPECT_FALSE(mounted("8:1"));
}
