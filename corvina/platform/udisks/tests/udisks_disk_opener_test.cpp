// The UDisks2 client against a stand-in UDisks2 service on a private bus.
#include "platform/udisks/udisks_disk_opener.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "private_bus.h"
#include "testing/temp_folder.h"

namespace corvina::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using platform::DiskGrant;
using platform::DiskUse;

// Each test gets its own dbus-daemon, temporary folder and disk image, and DBUS_SYSTEM_BUS_ADDRESS
// points the client at that bus.
class UdisksOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a bus no test here means anything, so the test stops.
    ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    // Nine bytes, so "DISKBYTES" is the whole disk as read back.
    image = folder.write("disk.img", "DISKBYTES").string();
  }
  void TearDown() override {
    standIn.stop();
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
  void startStandIn(std::vector<std::string> flags = {}) {
    std::vector<std::string> argv{UDISKS_STAND_IN, "/dev/sdz", image, log()};
    argv.insert(argv.end(), flags.begin(), flags.end());
    ASSERT_EQ(standIn.start(argv), "ready");
  }
  std::string log() { return (folder.path() / "calls.log").string(); }
  std::vector<std::string> calls() {
    std::vector<std::string> lines;
    std::ifstream in(log());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The disk opened for reading (a descriptor that only reads, closed on
  // exec), then for writing (one that writes and reads back).
  void readThenWrite() {
    DiskGrant read = platform::openDiskThroughUdisks("/dev/sdz", DiskUse::Read);
    ASSERT_GE(read.descriptor, 0) << read.refusal;
    EXPECT_EQ(readAll(read.descriptor), "DISKBYTES");
    // A write failing with -1 shows the read descriptor cannot write.
    EXPECT_EQ(pwrite(read.descriptor, "X", 1, 0), -1);
    // The client duplicates the received descriptor with F_DUPFD_CLOEXEC, which this checks.
    EXPECT_EQ(fcntl(read.descriptor, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    close(read.descriptor);

    DiskGrant write = platform::openDiskThroughUdisks("/dev/sdz", DiskUse::Write);
    ASSERT_GE(write.descriptor, 0) << write.refusal;
    EXPECT_EQ(pwrite(write.descriptor, "NEW", 3, 0), 3);
    // "NEW" over the first three bytes of "DISKBYTES" gives "NEWKBYTES", read back through the
    // same descriptor, so it both reads and writes.
    EXPECT_EQ(readAll(write.descriptor), "NEWKBYTES");
    close(write.descriptor);
  }
  static std::string readAll(int fd) {
    char buffer[64];
    // One read of up to 64 bytes from offset 0.
    ssize_t got = pread(fd, buffer, sizeof buffer, 0);
    return got < 0 ? "" : std::string(buffer, size_t(got));
  }

  TempFolder folder;
  PrivateBus bus;
  BackgroundProgram standIn;
  std::string image;
};

TEST_F(UdisksOpenerTest, ReadsGoThroughOpenForBackupAndWritesThroughOpenForRestore) {
  startStandIn();
  readThenWrite();
  // Without flags neither open fails, so no OpenDevice follows; each grant resolves the device
  // first.
  EXPECT_THAT(calls(), ElementsAre("ResolveDevice /dev/sdz", "OpenForBackup", "ResolveDevice /dev/sdz", "OpenForRestore"));
}

TEST_F(UdisksOpenerTest, AWriteOnlyRestoreDescriptorIsExchangedForOneThatAlsoReads) {
  startStandIn({"--restore-write-only"});
  DiskGrant write = platform::openDiskThroughUdisks("/dev/sdz", DiskUse::Write);
  ASSERT_GE(write.descriptor, 0) << write.refusal;
  EXPECT_EQ(readAll(write.descriptor), "DISKBYTES");
  EXPECT_EQ(pwrite(write.descriptor, "NEW", 3, 0), 3);
  close(write.descriptor);
  // The write-only descriptor fails the client's readable() check, is closed and exchanged for
  // OpenDevice("rw") on the same block object, without resolving again.
  EXPECT_THAT(calls(), ElementsAre("ResolveDevice /dev/sdz", "OpenForRestore", "OpenDevice rw"));
}

TEST_F(UdisksOpenerTest, ABusyDiskIsOpenedWithoutClaimingIt) {
  startStandIn({"--busy"});
  readThenWrite();
  // --busy answers the exclusive opens with Error.Failed, the one error after which the client
  // retries with OpenDevice, "r" for reading and "rw" for writing.
  EXPECT_THAT(calls(), ElementsAre("ResolveDevice /dev/sdz", "OpenForBackup", "OpenDevice r", "ResolveDevice /dev/sdz",
                                   "OpenForRestore", "OpenDevice rw"));
}

TEST_F(UdisksOpenerTest, RefusalsSayWhy) {
  // No service on the bus yet.
  DiskGrant grant = platform::openDiskThroughUdisks("/dev/sdz", DiskUse::Read);
  // Before startStandIn the private bus has no UDisks2, so the call fails as ServiceUnknown.
  EXPECT_EQ(grant.descriptor, -1);
  EXPECT_THAT(grant.refusal, HasSubstr("UDisks2 is not available"));

  // --refuse answers NotAuthorizedCanObtain, not Error.Failed, so the client stops there.
  startStandIn({"--refuse"});
  grant = platform::openDiskThroughUdisks("/dev/sdz", DiskUse::Write);
  EXPECT_EQ(grant.descriptor, -1);
  EXPECT_EQ(grant.refusal, "Not authorized to perform operation");

  grant = platform::openDiskThroughUdisks("/dev/sdy", DiskUse::Read);
  // ResolveDevice answers an empty list for any other path, which the client turns into this
  // message.
  EXPECT_EQ(grant.refusal, "UDisks2 knows no block device /dev/sdy");
  // A refusal is final: OpenDevice would ask the user a second time.
  EXPECT_THAT(calls(), ElementsAre("ResolveDevice /dev/sdz", "OpenForRestore", "ResolveDevice /dev/sdy"));

  // No bus at all.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (folder.path() / "no-bus").string()).c_str(), 1);
  // Nothing listens on that path, so the connection fails before any call is made.
  grant = platform::openDiskThroughUdisks("/dev/sdz", DiskUse::Read);
  EXPECT_EQ(grant.descriptor, -1);
  EXPECT_THAT(grant.refusal, HasSubstr("UDisks2 is not available (no system bus"));
}

}  // namespace
}  // namespace corvina::testing

int main(int argc, char** argv) {
  // The client waits for each reply in a QEventLoop, which needs this application object to exist.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
