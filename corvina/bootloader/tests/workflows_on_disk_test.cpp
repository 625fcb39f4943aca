// The workflows end to end on a disk image: the real runner starts the
// project's partition tool and tarnwick from \temp, the management
// service's fixture maps the iPod's disk to the image.
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

#include "bootloader/install_loader.h"
#include "bootloader/partition_images.h"
#include "bootloader_fixture.h"
#include "sample_disk.h"
#include "sample_firmware.h"
#include "program/app_state.h"

namespace corvina::testing {
namespace {

using tarnwick::sample::patternBytes;
using tarnwick::sample::readFile;
using tarnwick::sample::writeFile;
using Bytes = std::vector<unsigned char>;
using platform::MsgAnswer;

// An iPod disk: MBR, the firmware partition (vendor firmware, then filler)
// and a small music partition.
const tarnwick::sample::DiskLayout kDisk;

// Copies the firmware partition's bytes out of a whole disk image, using the layout's offset and
// size; the disk must be at least offset plus size long.
Bytes partitionOf(const Bytes& disk) {
  const auto start = disk.begin() + long(kDisk.firmwareOffset());
  return Bytes(start, start + long(kDisk.firmwareSize()));
}

// Each test gets the real tools in the temp folder and a fresh disk.img built from a two-image
// sample firmware. firmware.bin holds the same firmware as a reference for tarnwick. The fixture
// file maps PHYSICALDRIVE1 (index 1, matching ipodDiskNumber) to disk.img.
class WorkflowsOnDiskTest : public BootloaderTest {
 protected:
  void SetUp() override {
    BootloaderTest::SetUp();
    // The same partition tool binary is copied under both names the workflows start.
    for (auto [from, to] : {std::pair{IPODPATCHER_PATH, "ipodpatcher.exe"}, std::pair{IPODPATCHER_PATH, "ipodpatcher2"},
                            std::pair{TARNWICK_PATH, "tarnwick"}})
      std::filesystem::copy_file(from, tempFolder / to);
    tarnwick::sample::SampleImage os{"!ATA", 0x6F736F73, 0x10000000, 0, 0x00010900, patternBytes(60000, 1)};
    tarnwick::sample::SampleImage updater{"!ATA", 0x646E6C66, 0x10000000, 0, 0x00010900, patternBytes(9000, 2)};
    firmware = tarnwick::sample::makeFirmware(3, {os, updater});
    original = tarnwick::sample::makeDisk(kDisk, firmware);
    writeFile(host("disk.img"), original);
    writeFile(host("firmware.bin"), firmware);
    folder.write("ipod.fixture",
                 "[Win32_DiskDrive]\nCaption=Apple iPod USB Device\nName=\\\\.\\PHYSICALDRIVE1\nIndex=1\n"
                 "[disks]\nPHYSICALDRIVE1=disk.img\n");
    setenv("CORVINA_WMI_FIXTURE", host("ipod.fixture").c_str(), 1);
    // The partition tool's backups stay in the test folder.
    setenv("XDG_DATA_HOME", host("data").c_str(), 1);
    app().ipodDiskNumber = 1;
  }
  void TearDown() override {
    unsetenv("CORVINA_WMI_FIXTURE");
    unsetenv("XDG_DATA_HOME");
    BootloaderTest::TearDown();
  }
  // Host path of a file in the test folder, where tarnwick runs and where disk.img lies.
  std::string host(const std::string& name) { return (folder.path() / name).string(); }
  Bytes partition() { return partitionOf(readFile(host("disk.img"))); }
  // Runs tarnwick in the test folder; its output file's bytes.
  Bytes tarnwickBuild(const std::string& arguments, const std::string& output) {
    // The cd makes tarnwick's relative input and output names resolve in the test folder.
    std::string command = "cd '" + folder.path().string() + "' && '" + TARNWICK_PATH + "' " + arguments;
    // EXPECT rather than ASSERT, so the output is still read and compared even when the command
    // fails.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(host(output));
  }

  Bytes firmware, original;
};

// The workflow's result must equal what tarnwick itself extracts as image 0 from the reference
// firmware.
TEST_F(WorkflowsOnDiskTest, AppleOsImageIsImageZeroOfThePartition) {
  dialogs.expectSaveFile(windowsPath(outFolder / "Apple_OS.bin"));
  bootloader::makeAppleOsImage(view);
  dialogs.verifyAllShown();
  EXPECT_TRUE(readFile((outFolder / "Apple_OS.bin").string()) == tarnwickBuild("-o V.bin -e 0 firmware.bin", "V.bin"));
  EXPECT_FALSE(std::filesystem::exists(outFolder / "bootpartition.bin"));
  EXPECT_EQ(view.lines.back(), "Status: Idle [after:-o Apple_OS.bin -e 0 bootpartition.bin]");
}

// The expected partition is built independently: extract image 0 from the reference firmware, let
// tarnwick build a new firmware with the loader around it, and lay those bytes over the start of
// the original partition, whose remaining bytes stay as they were.
TEST_F(WorkflowsOnDiskTest, InstalledLoaderIsWhatTarnwickBuildsAroundTheVendorImage) {
  Bytes loader = patternBytes(0x3000, 3);
  writeFile((appFolder / "Files" / "loader2.4.bin").string(), loader);
  // tarnwick runs in the test folder, so the loader must also exist there under the name the build
  // command uses.
  writeFile(host("loader.bin"), loader);
  dialogs.expectMessage("This will install loader2.4.bin.", MsgAnswer::Yes);
  bootloader::installSelectedLoader("loader2.4.bin", view);

  tarnwickBuild("-o V.bin -e 0 firmware.bin", "V.bin");
  Bytes built = tarnwickBuild("-g 4g -o new.bin -i V.bin loader.bin", "new.bin");
  Bytes expected = partitionOf(original);
  // Guards the copy below from writing past the end of the expected partition.
  ASSERT_LE(built.size(), expected.size());
  std::copy(built.begin(), built.end(), expected.begin());
  EXPECT_TRUE(partition() == expected);
}

// One round trip: the backup equals the partition, a direct install changes it, and writing the
// backup back from a path with a blank restores the whole disk byte for byte.
TEST_F(WorkflowsOnDiskTest, BackupIsThePartitionAndWritesBackFromAPathWithBlanks) {
  std::filesystem::path backup = outFolder / "my backup.bin";
  dialogs.expectSaveFile(windowsPath(backup));
  bootloader::makeBackupOfIpod(view);
  EXPECT_TRUE(readFile(backup.string()) == partitionOf(original));

  writeFile(host("loader.bin"), patternBytes(0x2000, 5));
  std::filesystem::copy_file(host("loader.bin"), tempFolder / "loader.bin");
  bootloader::installLoader(view);
  // Without this change the restore below would prove nothing.
  ASSERT_FALSE(partition() == partitionOf(original));

  dialogs.expectOpenFile(windowsPath(backup));
  bootloader::writeBinToIpod(view);
  dialogs.verifyAllShown();
  EXPECT_TRUE(readFile(host("disk.img")) == original);
}

// Three refusals by the real tool, each told with the workflow's name and the tool's own message:
// a loader as large as the whole partition, a file that is no firmware, and a missing disk. The
// counted bar returns to 0 and the disk stays unchanged.
TEST_F(WorkflowsOnDiskTest, RefusalsOfTheRealToolAreToldAndChangeNothing) {
  // A loader that cannot fit the firmware partition.
  writeFile((appFolder / "Files" / "huge.bin").string(), Bytes(kDisk.firmwareSize(), 0x11));
  dialogs.expectMessage("This will install huge.bin.", MsgAnswer::Yes);
  dialogs.expectMessage("Install Loader failed.\n\nipodpatcher: ");
  bootloader::installSelectedLoader("huge.bin", view);
  EXPECT_EQ(view.bar1.values.back(), 0);

  // A file that is not a firmware.
  std::filesystem::path notFirmware = outFolder / "notes.bin";
  writeFile(notFirmware.string(), patternBytes(5000, 7));
  dialogs.expectOpenFile(windowsPath(notFirmware));
  dialogs.expectMessage("Write .bin to iPod failed.\n\nipodpatcher: ");
  bootloader::writeBinToIpod(view);
  EXPECT_EQ(view.bar1.values.back(), 0);
  EXPECT_TRUE(readFile(host("disk.img")) == original);

  // A disk the tool cannot open.
  std::filesystem::remove(host("disk.img"));
  dialogs.expectSaveFile(windowsPath(outFolder / "backup.bin"));
  dialogs.expectMessage("Make Backup of Your iPod failed.\n\nipodpatcher: ");
  bootloader::makeBackupOfIpod(view);
  dialogs.expectSaveFile(windowsPath(outFolder / "Apple_OS.bin"));
  dialogs.expectMessage("Make Apple OS Image failed.\n\nipodpatcher: ");
  bootloader::makeAppleOsImage(view);
  dialogs.verifyAllShown();
  EXPECT_EQ(view.bar2.values.back(), 0);
  EXPECT_FALSE(std::filesystem::exists(outFolder / "Apple_OS.bin"));
}

TEST_F(WorkflowsOnDiskTest, AnInterruptedWriteIsUndoneOnRequestBeforeTheNextInstall) {
  // The tool is killed after saving its backup and journal, before its
  // write: the next write is refused until the interrupted one is undone.
  writeFile(host("other.bin"), firmware);
  // Starts the tool in the background with the fault variable set, polls the state field of
  // /proc/<pid>/stat until the process is stopped (T), a zombie or gone, then kills it. The
  // command succeeds only if the last state seen was T, meaning the tool stopped before its write.
  std::string kill = "cd '" + folder.path().string() + "' && IPODPATCHER_TEST_FAULT=stop:3 '" + IPODPATCHER_PATH +
                     "' --disk disk.img -w other.bin >/dev/null 2>&1 & p=$!; "
                     "until s=$(cut -d' ' -f3 /proc/$p/stat 2>/dev/null); [ \"$s\" = T ] || [ \"$s\" = Z ] || [ -z \"$s\" ]; "
                     "do sleep 0.01; done; kill -9 $p; wait $p; [ \"$s\" = T ]";
  ASSERT_EQ(std::system(kill.c_str()), 0) << "the tool did not stop before its write";

  Bytes loader = patternBytes(0x3000, 3);
  writeFile((appFolder / "Files" / "loader2.4.bin").string(), loader);
  dialogs.expectMessage("This will install loader2.4.bin.", MsgAnswer::Yes);
  // Yes to the undo question lets the install first recover the interrupted write and then go on.
  dialogs.expectMessage("An earlier write to the iPod's firmware partition was interrupted", MsgAnswer::Yes);
  bootloader::installSelectedLoader("loader2.4.bin", view);
  dialogs.verifyAllShown();

  // After the recovery the partition must hold exactly what a clean install of this loader onto
  // the original disk gives, built the same way as in the earlier install test.
  writeFile(host("loader.bin"), loader);
  tarnwickBuild("-o V.bin -e 0 firmware.bin", "V.bin");
  Bytes built = tarnwickBuild("-g 4g -o new.bin -i V.bin loader.bin", "new.bin");
  Bytes expected = partitionOf(original);
  std::copy(built.begin(), built.end(), expected.begin());
  EXPECT_TRUE(partition() == expected);
}

}  // namespace
}  // namespace corvina::testing
