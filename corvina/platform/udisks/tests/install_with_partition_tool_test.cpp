// End to end as nobody with the project's partition tool on a sample iPod
// disk that only root may open: denied and told without the disk service,
// installed through the UDisks2 stand-in's descriptor with it, nothing
// outside the firmware partition touched, and the tool's backup named by the
// disk's serial number. The same install also goes through the real udisksd
// and polkitd, the sample disk a loop device.
#include <gmock/gmock.h>

#include <filesystem>

#include "install_as_user_fixture.h"
#include "sample_disk.h"
#include "sample_firmware.h"

namespace corvina::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<unsigned char>;

class InstallWithPartitionToolTest : public InstallAsUserTest {
 protected:
  void SetUp() override {
    InstallAsUserTest::SetUp();
    if (IsSkipped()) return;
    using namespace tarnwick::sample;
    SampleImage os{"!ATA", 0x6F736F73, 0x10000000, 0, 0x00010900, patternBytes(60000, 1)};
    Bytes image = makeDisk(layout, makeFirmware(3, {os}));
    original.assign(image.begin(), image.end());
    writeDisk(original);
    installToolProgram(PARTITION_TOOL);
    Bytes loader = patternBytes(0x3000, 3);
    folder.write("app/Files/loader1.bin", std::string(loader.begin(), loader.end()));
  }
  std::string outsidePartition(const std::string& bytes) const {
    return bytes.substr(0, layout.firmwareOffset()) + bytes.substr(layout.firmwareOffset() + layout.firmwareSize());
  }

  tarnwick::sample::DiskLayout layout;
  std::string original;
};

// polkit lets nobody open the disk, as it does once the user has typed their
// password.
class InstallThroughRealDiskServiceTest : public InstallWithPartitionToolTest {
 protected:
  void SetUp() override {
    InstallWithPartitionToolTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder.write("polkit/50-nobody-authenticated.rules",
                 "polkit.addRule(function(action, subject) {\n"
                 "  if (action.id.indexOf('org.freedesktop.udisks2.open-device') == 0 && subject.user == 'nobody')\n"
                 "    return polkit.Result.YES;\n"
                 "});\n");
    serveDiskThroughRealService(root + "/polkit");
  }
};

TEST_F(InstallThroughRealDiskServiceTest, TheToolWritesThroughTheDescriptorUdisksHandsOut) {
  std::string printed = installAsNobody();
  EXPECT_THAT(printed, Not(HasSubstr("failed"))) << printed;
  std::string installed = loop->read(original.size());
  EXPECT_NE(installed, original);
  EXPECT_EQ(outsidePartition(installed), outsidePartition(original));
}

TEST_F(InstallWithPartitionToolTest, DeniedWithoutTheDiskServiceAndInstalledThroughIt) {
  std::string printed = installAsNobody();
  EXPECT_THAT(printed, HasSubstr("Install Loader failed.\n\nipodpatcher: permission denied on"));
  EXPECT_THAT(printed, HasSubstr("/usr/lib/udev/rules.d/70-corvina-ipod.rules"));
  ASSERT_EQ(disk(), original);

  startDiskService();
  printed = installAsNobody();
  EXPECT_THAT(printed, Not(HasSubstr("failed"))) << printed;
  std::string installed = disk();
  EXPECT_NE(installed, original);
  EXPECT_EQ(outsidePartition(installed), outsidePartition(original));
  bool backupNamedBySerial = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/data"))
    backupNamedBySerial |= entry.path().filename().string().find("000A27001A2B3C4D") != std::string::npos;
  EXPECT_TRUE(backupNamedBySerial);
}

}  // namespace
}  // namespace corvina::testing
