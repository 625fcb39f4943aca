// The UDisks2 client against the real udisksd and polkitd, on a private bus,
// for a loop device over a disk image. As root they hand out descriptors of
// the device (also while it is busy); as nobody, with no authentication
// agent to ask, polkit refuses, and the program tells the user why.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "install_as_user_fixture.h"
#include "platform/udisks/udisks_disk_opener.h"

namespace corvina::testing {
namespace {

using ::testing::HasSubstr;
using platform::DiskGrant;
using platform::DiskUse;

class RealDiskServiceTest : public InstallAsUserTest {
 protected:
  void SetUp() override {
    InstallAsUserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    writeDisk("DISKBYTES" + std::string(1 << 20, '\0'));
    serveDiskThroughRealService();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
  }
  void TearDown() override { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

  static std::string readStart(int fd) {
    char buffer[9];
    ssize_t got = pread(fd, buffer, sizeof buffer, 0);
    return got < 0 ? "" : std::string(buffer, size_t(got));
  }
  bool isTheLoopDevice(int fd) const {
    struct stat opened, device;
    return fstat(fd, &opened) == 0 && stat(loop->path().c_str(), &device) == 0 && S_ISBLK(opened.st_mode) &&
           opened.st_rdev == device.st_rdev;
  }
  static int accessMode(int fd) { return fcntl(fd, F_GETFL) & O_ACCMODE; }
};

TEST_F(RealDiskServiceTest, BackupDescriptorsReadAndRestoreDescriptorsAlsoWriteTheDevice) {
  DiskGrant read = platform::openDiskThroughUdisks(loop->path(), DiskUse::Read);
  ASSERT_GE(read.descriptor, 0) << read.refusal;
  EXPECT_TRUE(isTheLoopDevice(read.descriptor));
  EXPECT_EQ(accessMode(read.descriptor), O_RDONLY);
  EXPECT_EQ(readStart(read.descriptor), "DISKBYTES");
  close(read.descriptor);

  // UDisks2 opens for restore write-only; the client exchanges that for OpenDevice("rw").
  DiskGrant write = platform::openDiskThroughUdisks(loop->path(), DiskUse::Write);
  ASSERT_GE(write.descriptor, 0) << write.refusal;
  EXPECT_TRUE(isTheLoopDevice(write.descriptor));
  EXPECT_EQ(accessMode(write.descriptor), O_RDWR);
  EXPECT_EQ(readStart(write.descriptor), "DISKBYTES");
  EXPECT_EQ(pwrite(write.descriptor, "NEW", 3, 0), 3);
  close(write.descriptor);
  EXPECT_EQ(loop->read(9), "NEWKBYTES");
}

TEST_F(RealDiskServiceTest, ADiskClaimedByAnotherIsStillOpened) {
  // As while a partition of the iPod is mounted: the kernel refuses
  // UDisks2's exclusive opens for backup and restore.
  int claim = open(loop->path().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  ASSERT_GE(claim, 0);
  for (DiskUse use : {DiskUse::Read, DiskUse::Write}) {
    DiskGrant grant = platform::openDiskThroughUdisks(loop->path(), use);
    ASSERT_GE(grant.descriptor, 0) << grant.refusal;
    EXPECT_TRUE(isTheLoopDevice(grant.descriptor));
    EXPECT_EQ(accessMode(grant.descriptor), use == DiskUse::Read ? O_RDONLY : O_RDWR);
    close(grant.descriptor);
  }
  close(claim);
}

TEST_F(RealDiskServiceTest, AsNobodyPolkitRefusesAndTheUserIsToldWhy) {
  installToolForDisk(loop->path());
  folder.write("app/Files/loader1.bin", "LOADER");
  std::string printed = installAsNobody();
  EXPECT_THAT(printed,
              HasSubstr("The desktop's disk service did not open the iPod's disk: Not authorized to perform operation.\n"))
      << printed;
  EXPECT_EQ(loop->read(9), "DISKBYTES");
}

}  // namespace
}  // namespace corvina::testing
