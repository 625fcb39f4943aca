#include "platform/management/linux_host.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace corvina::management {
namespace {

// A fake host root laid out as sysfs lays out disks: the device folders under
// sys/devices, sys/block/<name> a link to the disk's folder, and the disk's
// "device" a link to its SCSI device.
class FakeHost {
 public:
  FakeHost() {
    folder.write("proc/sys/kernel/hostname", "lab-pc\n");
  }

  struct Disk {
    std::string name;
    std::string vendor, model;
    unsigned long long sectors = 0;
    int partitions = 0;
    std::string usbSerial;  // empty: not on USB
    bool removable = false;
  };

  void addDisk(const Disk& disk) {
    std::string scsi = disk.usbSerial.empty()
                           ? "sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:" + std::to_string(counter++)
                           : "sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:" +
                                 std::to_string(counter++);
    if (!disk.usbSerial.empty()) folder.write("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/idVendor", "05ac\n");
    if (!disk.usbSerial.empty()) folder.write("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/serial", disk.usbSerial + "\n");
    if (!disk.vendor.empty()) folder.write(scsi + "/vendor", disk.vendor + "\n");
    if (!disk.model.empty()) folder.write(scsi + "/model", disk.model + "\n");
    std::string block = scsi + "/block/" + disk.name;
    folder.write(block + "/size", std::to_string(disk.sectors) + "\n");
    folder.write(block + "/removable", disk.removable ? "1\n" : "0\n");
    folder.write(block + "/queue/logical_block_size", "512\n");
    for (int i = 1; i <= disk.partitions; ++i) folder.write(block + "/" + disk.name + std::to_string(i) + "/partition", std::to_string(i));
    fs::create_directory_symlink(folder.path() / scsi, folder.path() / block / "device");
    folder.mkdir("sys/block");
    fs::create_directory_symlink(folder.path() / block, folder.path() / "sys/block" / disk.name);
  }

  // A block device without hardware behind it (loop, device mapper ...).
  void addVirtual(const std::string& name) {
    folder.write("sys/devices/virtual/block/" + name + "/size", "8\n");
    folder.mkdir("sys/block");
    fs::create_directory_symlink(folder.path() / "sys/devices/virtual/block" / name, folder.path() / "sys/block" / name);
  }

  LinuxHost host() const { return LinuxHost(folder.path()); }

  testing::TempFolder folder;
  int counter = 0;
};

std::string property(const Instance& instance, const std::string& name) {
  return instance.value(name).value_or("<none>");
}

TEST(LinuxHost, AnIpodOnUsbReadsAsTheAppleUsbDeviceWithItsDiskFacts) {
  FakeHost fake;
  fake.addDisk({"sda", "ATA", "ST3500418AS", 976773168, 3, "", false});
  fake.addDisk({"sdb", "Apple", "iPod", 39063024, 2, "000A270012345678", true});
  auto drives = fake.host().instancesOf("Win32_DiskDrive");
  ASSERT_EQ(drives.size(), 2u);
  const Instance& ipod = drives[1];
  EXPECT_EQ(ipod.caption(), "Apple iPod USB Device");
  EXPECT_EQ(property(ipod, "Model"), "Apple iPod USB Device");
  EXPECT_EQ(property(ipod, "Name"), "\\\\.\\PHYSICALDRIVE1");
  EXPECT_EQ(property(ipod, "Index"), "1");
  EXPECT_EQ(property(ipod, "Size"), "20000268288");
  EXPECT_EQ(property(ipod, "SerialNumber"), "000A270012345678");
  EXPECT_EQ(property(ipod, "Partitions"), "2");
  EXPECT_EQ(property(ipod, "InterfaceType"), "USB");
  EXPECT_EQ(property(ipod, "MediaType"), "Removable Media");
  EXPECT_EQ(property(ipod, "BytesPerSector"), "512");
  EXPECT_EQ(property(ipod, "SystemName"), "lab-pc");

  const Instance& system = drives[0];
  EXPECT_EQ(system.caption(), "ST3500418AS");
  EXPECT_EQ(property(system, "InterfaceType"), "IDE");
  EXPECT_EQ(property(system, "MediaType"), "Fixed hard disk media");
  EXPECT_EQ(property(system, "Partitions"), "3");
}

TEST(LinuxHost, DrivesAreNumberedBySdLettersThenOtherDisksAndVirtualDevicesAreLeftOut) {
  FakeHost fake;
  fake.addDisk({"sdc", "Apple", "iPod", 100, 2, "1", true});
  fake.addDisk({"sda", "ATA", "A", 100, 1, "", false});
  fake.addDisk({"nvme0n1", "", "Fast SSD", 100, 1, "", false});
  fake.addDisk({"mmcblk0", "", "", 100, 1, "", false});
  fake.addVirtual("loop0");
  fake.addVirtual("dm-0");
  LinuxHost host = fake.host();
  std::vector<std::pair<int, std::string>> numbered;
  for (const HostDisk& disk : host.disks()) numbered.emplace_back(disk.number, disk.name);
  EXPECT_EQ(numbered, (std::vector<std::pair<int, std::string>>{{0, "sda"}, {2, "sdc"}, {3, "mmcblk0"}, {4, "nvme0n1"}}));
  EXPECT_EQ(host.devicePath(2), (fake.folder.path() / "dev/sdc").string());
  EXPECT_EQ(host.devicePath(1), std::nullopt);
  auto drives = host.instancesOf("Win32_DiskDrive");
  ASSERT_EQ(drives.size(), 4u);
  EXPECT_EQ(property(drives[1], "Name"), "\\\\.\\PHYSICALDRIVE2");
  EXPECT_EQ(drives[3].caption(), "Fast SSD");
  EXPECT_EQ(drives[2].caption(), "mmcblk0");
}

TEST(LinuxHost, TheComputerIsTheHostAndUnknownClassesHaveNoInstances) {
  FakeHost fake;
  fake.folder.write("proc/meminfo", "MemTotal:        8000000 kB\nMemFree: 1 kB\n");
  fake.folder.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: X\n\nprocessor\t: 1\nmodel name\t: X\n");
  auto computers = fake.host().instancesOf("Win32_ComputerSystem");
  ASSERT_EQ(computers.size(), 1u);
  EXPECT_EQ(computers[0].caption(), "lab-pc");
  EXPECT_EQ(property(computers[0], "TotalPhysicalMemory"), "8192000000");
  EXPECT_EQ(property(computers[0], "NumberOfLogicalProcessors"), "2");
  EXPECT_TRUE(fake.host().instancesOf("Win32_HeatPipe").empty());
  EXPECT_TRUE(fake.host().instancesOf("Win32_DiskDrive").empty());
}

}  // namespace
}  // namespace corvina::management
