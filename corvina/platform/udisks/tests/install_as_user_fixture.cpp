#include "install_as_user_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace corvina::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

}  // namespace

void InstallAsUserTest::SetUp() {
  // chown and a disk image that nobody cannot open both need root, so other users skip the whole
  // suite.
  if (geteuid() != 0) GTEST_SKIP() << "making a disk another user may not open needs root";
  root = folder.path().string();
  // 0755 on the top folder lets nobody reach the folders below it.
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  folder.write("ipod/iPod_Control/Device/SysInfo", "pszSerialNumber: 8K1234\nboardHwSwInterfaceRev: 0x000B0005\n");
  folder.write("ipod/iPod_Control/iTunes/iTunesDB", "mhbd");
  folder.mkdir("app/Files");
  folder.mkdir("app/temp");
  folder.mkdir("c");
  folder.mkdir("pictures");
  folder.mkdir("data");
  // SetUp names the image itself; serveDiskThroughRealService later rewrites the fixture with the
  // loop device.
  describeIpodDisk("disk.img");
  // Only the folders the program writes to are given to nobody; ipod and c stay with root.
  for (const char* mine : {"app", "app/Files", "app/temp", "pictures", "data"})
    ASSERT_EQ(chown((root + "/" + mine).c_str(), kNobody, kNogroup), 0) << mine;
  // The bus must accept every user, since the program runs as nobody and the disk service as root.
  ASSERT_TRUE(bus.startOpenToEveryUser(root));
}

void InstallAsUserTest::describeIpodDisk(const std::string& device) {
  // The file maps the disk drive PHYSICALDRIVE1 to `device` in its [disks] section, so the program
  // finds the disk there.
  folder.write("ipod.fixture",
               "[Win32_DiskDrive]\nBytesPerSector=512\nCaption=Apple iPod USB Device\n"
               "Name=\\\\.\\PHYSICALDRIVE1\nIndex=1\nSerialNumber=000A27001A2B3C4D\n[disks]\nPHYSICALDRIVE1=" +
                   device + "\n");
}

void InstallAsUserTest::writeDisk(const std::string& bytes) {
  fs::path image = folder.write("disk.img", bytes);
  // Mode 0600 on a root-owned file keeps nobody from opening the image directly.
  fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write);
}

std::string InstallAsUserTest::disk() const {
  std::ifstream in(root + "/disk.img", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void InstallAsUserTest::installToolScript(const std::string& text) {
  // perms::all lets nobody execute the tool, which the program starts from temp/.
  fs::permissions(folder.write("app/temp/ipodpatcher.exe", text), fs::perms::all);
}

void InstallAsUserTest::installToolForDisk(const std::string& device) {
  // With --disk /dev/fd/N the script strips "/dev/fd/" and prints INSTALLED into descriptor N;
  // without it, a device nobody cannot read makes it print the refusal and exit with status 3.
  installToolScript("#!/bin/bash\n"
                    "disk=\n"
                    "while [ $# -gt 0 ]; do case \"$1\" in --disk) disk=\"$2\";; esac; shift; done\n"
                    "if [ -n \"$disk\" ]; then eval \"printf INSTALLED >&${disk#/dev/fd/}\"; exit 0; fi\n"
                    "if ! [ -r " + device + " ]; then\n"
                    "  echo 'ipodpatcher: permission denied on /dev/sdz (Apple iPod)' >&2\n"
                    "  echo 'ipodpatcher: install the udev rule, or run with sudo' >&2\n"
                    "  exit 3\n"
                    "fi\n");
}

void InstallAsUserTest::installToolProgram(const std::string& hostPath) {
  fs::copy_file(hostPath, folder.path() / "app/temp/ipodpatcher.exe");
  fs::permissions(folder.path() / "app/temp/ipodpatcher.exe", fs::perms::all);
}

void InstallAsUserTest::startDiskService() {
  std::string image = root + "/disk.img";
  ASSERT_EQ(diskService.start({UDISKS_STAND_IN, image, image, root + "/calls.log"},
                              {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address()}),
            "ready");
}

void InstallAsUserTest::serveDiskThroughRealService(const std::string& polkitRules) {
  std::string missing = realDiskServiceMissing();
  // The real udisksd and polkitd may be absent, and the test is then skipped with the reason
  // returned.
  if (!missing.empty()) GTEST_SKIP() << missing;
  // Kept until after the real service has stopped, so the loop device outlives the service using
  // it.
  loop = std::make_unique<LoopDisk>(root + "/disk.img");
  ASSERT_NE(loop->path(), "") << "losetup did not attach " << root << "/disk.img";
  // The fixture now points at the loop device rather than the image file, so the program asks the
  // real service for that device.
  describeIpodDisk(loop->path());
  ASSERT_EQ(realService.start(bus.address(), polkitRules), "");
}

std::string InstallAsUserTest::installAsNobody() {
  // setpriv drops to nobody with no extra groups; the environment points the program at the
  // fixture, the drive map, and folders inside the temporary tree, and stderr is merged so message
  // boxes appear in the output.
  std::string command =
      "cd " + root + " && setpriv --reuid=nobody --regid=nogroup --clear-groups env QT_QPA_PLATFORM=offscreen"
      " CORVINA_APP_FOLDER=" + root + "/app CORVINA_WMI_FIXTURE=" + root + "/ipod.fixture"
      " 'CORVINA_DRIVES=C:=" + root + "/c:fixed;E:=" + root + "/ipod:removable;Z:=/:fixed'"
      " CORVINA_SNAPSHOTS=" + root + "/pictures XDG_DATA_HOME=" + root + "/data"
      " DBUS_SYSTEM_BUS_ADDRESS='" + bus.address() + "' " CORVINA_PROGRAM " " + root + "/app/Files/loader1.bin 2>&1";
  std::string output;
  FILE* program = popen(command.c_str(), "r");
  char buffer[4096];
  // Reads until fread returns 0, which happens at end of output or on a read error.
  for (size_t got; program && (got = fread(buffer, 1, sizeof buffer, program)) > 0;) output.append(buffer, got);
  // pclose waits for the program to exit, so the install is finished when the output is returned.
  if (program) pclose(program);
  return output;
}

}  // namespace corvina::testing
