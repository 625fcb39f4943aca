// End to end as a user without access to the iPod's disk, with a partition
// tool that keeps the tool's contract on a disk of a few bytes: the program
// runs as nobody (offscreen, its message boxes printed) and installs a loader
// from its command line. Without the disk service the user is told
// permission is missing; with the UDisks2 stand-in (running as root, as
// udisksd does) the tool writes through the descriptor it hands out.
#include <gmock/gmock.h>

#include <fstream>

#include "install_as_user_fixture.h"

namespace corvina::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class InstallWithToolStandInTest : public InstallAsUserTest {
 protected:
  void SetUp() override {
    InstallAsUserTest::SetUp();
    if (IsSkipped()) return;
    writeDisk("DISKBYTES");
    installToolForDisk(root + "/disk.img");
    folder.write("app/Files/loader1.bin", "LOADER");
  }
};

TEST_F(InstallWithToolStandInTest, WithoutTheDiskServiceTheUserIsToldPermissionIsMissing) {
  std::string printed = installAsNobody();
  EXPECT_THAT(printed, HasSubstr("Install Loader failed.\n\nipodpatcher: permission denied on /dev/sdz (Apple iPod)"));
  EXPECT_THAT(printed, HasSubstr("The desktop's disk service did not open the iPod's disk: UDisks2 is not available"));
  EXPECT_THAT(printed, HasSubstr("/usr/lib/udev/rules.d/70-corvina-ipod.rules"));
  EXPECT_EQ(disk(), "DISKBYTES");
}

TEST_F(InstallWithToolStandInTest, WithTheDiskServiceTheInstallWritesThroughItsDescriptor) {
  startDiskService();
  std::string printed = installAsNobody();
  EXPECT_THAT(printed, Not(HasSubstr("failed")));
  EXPECT_EQ(disk(), "INSTALLED");
  std::ifstream calls(root + "/calls.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(calls), {}),
            "ResolveDevice " + root + "/disk.img\nOpenForRestore\n");
}

}  // namespace
}  // namespace corvina::testing
