// End to end as a user without access to the iPod's disk: the program runs
// as nobody (offscreen, its message boxes printed), installs a loader from
// its command line, and the partition tool is denied the disk image, which
// only root may open. Without the disk service the user is told permission
// is missing; with the UDisks2 stand-in (running as root, as udisksd does)
// the tool writes through the descriptor it hands out.
#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "private_bus.h"
#include "testing/temp_folder.h"

namespace corvina::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class InstallAsUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "making a disk another user may not open needs root";
    root = folder.path().string();
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    folder.write("ipod/iPod_Control/Device/SysInfo", "pszSerialNumber: 8K1234\nboardHwSwInterfaceRev: 0x000B0005\n");
    folder.write("ipod/iPod_Control/iTunes/iTunesDB", "mhbd");
    folder.write("app/Files/loader1.bin", "LOADER");
    folder.mkdir("c");
    folder.mkdir("pictures");
    fs::path disk = folder.write("disk.img", "DISKBYTES");
    fs::permissions(disk, fs::perms::owner_read | fs::perms::owner_write);
    folder.write("ipod.fixture",
                 "[Win32_DiskDrive]\nBytesPerSector=512\nCaption=Apple iPod USB Device\n"
                 "Name=\\\\.\\PHYSICALDRIVE1\nIndex=1\nSerialNumber=000A27001A2B3C4D\n[disks]\nPHYSICALDRIVE1=disk.img\n");
    // The partition tool as it behaves on a disk: refused without access,
    // and writing through an inherited descriptor (--disk /dev/fd/N).
    fs::path tool = folder.write("app/temp/ipodpatcher.exe",
                                 "#!/bin/bash\n"
                                 "disk=\n"
                                 "while [ $# -gt 0 ]; do case \"$1\" in --disk) disk=\"$2\";; esac; shift; done\n"
                                 "if [ -n \"$disk\" ]; then eval \"printf INSTALLED >&${disk#/dev/fd/}\"; exit 0; fi\n"
                                 "if ! [ -r " + disk.string() + " ]; then\n"
                                 "  echo 'ipodpatcher: permission denied on /dev/sdz (Apple iPod)' >&2\n"
                                 "  echo 'ipodpatcher: install the udev rule, or run with sudo' >&2\n"
                                 "  exit 3\n"
                                 "fi\n");
    fs::permissions(tool, fs::perms::all);
    for (const char* mine : {"app", "app/Files", "app/temp", "app/Files/loader1.bin", "app/temp/ipodpatcher.exe",
                             "pictures"})
      ASSERT_EQ(chown((root + "/" + mine).c_str(), 65534, 65534), 0) << mine;
    ASSERT_TRUE(bus.startOpenToEveryUser(root));
  }

  // The program's printed messages when it installs loader1.bin as nobody.
  std::string installAsNobody() {
    std::string command =
        "cd " + root + " && setpriv --reuid=nobody --regid=nogroup --clear-groups env QT_QPA_PLATFORM=offscreen"
        " CORVINA_APP_FOLDER=" + root + "/app CORVINA_WMI_FIXTURE=" + root + "/ipod.fixture"
        " 'CORVINA_DRIVES=C:=" + root + "/c:fixed;E:=" + root + "/ipod:removable;Z:=/:fixed'"
        " CORVINA_SNAPSHOTS=" + root + "/pictures DBUS_SYSTEM_BUS_ADDRESS='" + bus.address() + "' "
        CORVINA_PROGRAM " " + root + "/app/Files/loader1.bin 2>&1";
    std::string output;
    FILE* program = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t got; program && (got = fread(buffer, 1, sizeof buffer, program)) > 0;) output.append(buffer, got);
    if (program) pclose(program);
    return output;
  }
  std::string disk() {
    std::ifstream in(root + "/disk.img");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder folder;
  std::string root;
  PrivateBus bus;
};

TEST_F(InstallAsUserTest, WithoutTheDiskServiceTheUserIsToldPermissionIsMissing) {
  std::string printed = installAsNobody();
  EXPECT_THAT(printed, HasSubstr("Install Loader failed.\n\nipodpatcher: permission denied on /dev/sdz (Apple iPod)"));
  EXPECT_THAT(printed, HasSubstr("The desktop's disk service did not open the iPod's disk: UDisks2 is not available"));
  EXPECT_THAT(printed, HasSubstr("/usr/lib/udev/rules.d/70-corvina-ipod.rules"));
  EXPECT_EQ(disk(), "DISKBYTES");
}

TEST_F(InstallAsUserTest, WithTheDiskServiceTheInstallWritesThroughItsDescriptor) {
  BackgroundProgram standIn;
  ASSERT_EQ(standIn.start({UDISKS_STAND_IN, root + "/disk.img", root + "/disk.img", root + "/calls.log"},
                          {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address()}),
            "ready");
  std::string printed = installAsNobody();
  EXPECT_THAT(printed, Not(HasSubstr("failed")));
  EXPECT_EQ(disk(), "INSTALLED");
  std::ifstream calls(root + "/calls.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(calls), {}),
            "ResolveDevice " + root + "/disk.img\nOpenForRestore\n");
}

}  // namespace
}  // namespace corvina::testing
