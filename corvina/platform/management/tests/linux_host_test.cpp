/*
 * Checks LinuxHost against a fake root built in a temporary folder: FakeHost writes the sysfs,
 * procfs and dev files the host reads, with the same links real sysfs uses, and each test builds a
 * LinuxHost on that root and checks the instances or drive numbers it reports. Disks are added
 * through addDisk and hardware-less block devices through addVirtual; other classes are set up by
 * writing files straight into the folder.
 */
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
    // Every fake host has a hostname, which the tests expect as SystemName and as the computer's
    // caption.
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
    // USB disks sit under a USB device folder and the others under an ATA host; counter gives each
    // disk its own SCSI address, so two disks never share a folder.
    std::string scsi = disk.usbSerial.empty()
                           ? "sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:" + std::to_string(counter++)
                           : "sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:" +
                                 std::to_string(counter++);
    // idVendor and serial go on the USB device folder above the SCSI device, so a walk up from the
    // disk passes through it.
    if (!disk.usbSerial.empty()) folder.write("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/idVendor", "05ac\n");
    if (!disk.usbSerial.empty()) folder.write("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/serial", disk.usbSerial + "\n");
    if (!disk.vendor.empty()) folder.write(scsi + "/vendor", disk.vendor + "\n");
    if (!disk.model.empty()) folder.write(scsi + "/model", disk.model + "\n");
    std::string block = scsi + "/block/" + disk.name;
    // size counts 512-byte sectors: 39063024 sectors give the 20000268288 bytes the USB disk test
    // expects.
    folder.write(block + "/size", std::to_string(disk.sectors) + "\n");
    folder.write(block + "/removable", disk.removable ? "1\n" : "0\n");
    folder.write(block + "/queue/logical_block_size", "512\n");
    // Partition i gets device number 8:(16+i), so sdb1 is 8:17; the udev data files b8:17, b8:18
    // ... in the partition test describe the same partitions.
    for (int i = 1; i <= disk.partitions; ++i) {
      std::string partition = block + "/" + disk.name + std::to_string(i);
      folder.write(partition + "/partition", std::to_string(i));
      folder.write(partition + "/dev", "8:" + std::to_string(16 + i) + "\n");
    }
    // The disk's device link points at its SCSI folder, and sys/block/<name> links to the disk
    // folder, so reads through sys/block follow links just as they do on a real host.
    fs::create_directory_symlink(folder.path() / scsi, folder.path() / block / "device");
    folder.mkdir("sys/block");
    fs::create_directory_symlink(folder.path() / block, folder.path() / "sys/block" / disk.name);
  }

  // A block device without hardware behind it (loop, device mapper ...).
  void addVirtual(const std::string& name) {
    // Virtual devices get a folder under sys/devices/virtual with no device link and no SCSI
    // folder; the numbering test expects them to be left out.
    folder.write("sys/devices/virtual/block/" + name + "/size", "8\n");
    folder.mkdir("sys/block");
    fs::create_directory_symlink(folder.path() / "sys/devices/virtual/block" / name, folder.path() / "sys/block" / name);
  }

  // Each call builds a new LinuxHost on the same root, so files written after an earlier call are
  // still seen.
  LinuxHost host() const { return LinuxHost(folder.path()); }

  testing::TempFolder folder;
  int counter = 0;
};

std::string property(const Instance& instance, const std::string& name) {
  return instance.value(name).value_or("<none>");
}

TEST(LinuxHost, AnIpodOnUsbReadsAsTheAppleUsbDeviceWithItsDiskFacts) {
  FakeHost fake;
  // The system disk has no USB serial, so the test expects it to read as an IDE fixed disk.
  fake.addDisk({"sda", "ATA", "ST3500418AS", 976773168, 3, "", false});
  fake.addDisk({"sdb", "Apple", "iPod", 39063024, 2, "000A270012345678", true});
  auto drives = fake.host().instancesOf("Win32_DiskDrive");
  ASSERT_EQ(drives.size(), 2u);
  // Drives come back in number order: sda is 0 and the USB disk sdb is 1, which matches its Name
  // and Index.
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

// A master boot record whose entries have the given types, 1000 sectors each.
std::string mbrOf(std::initializer_list<unsigned char> types) {
  // Offset 446 starts the 16-byte partition entries; byte 4 of each entry is its type, and bytes
  // 12 and 13 hold 0xE8 and 0x03, the low bytes of a little-endian sector count of 1000. Bytes 510
  // and 511 form the signature that the "no MBR signature" case leaves out.
  std::string mbr(512, '\0');
  int slot = 0;
  for (unsigned char type : types) {
    mbr[446 + 16 * slot + 4] = static_cast<char>(type);
    mbr[446 + 16 * slot + 12] = static_cast<char>(0xE8);
    mbr[446 + 16 * slot + 13] = 0x03;
    ++slot;
  }
  mbr[510] = 0x55;
  mbr[511] = static_cast<char>(0xAA);
  return mbr;
}

TEST(LinuxHost, PartitionsAreCountedAsWindowsCountsThem) {
  struct Case {
    const char* what;
    int sysfsPartitions;
    std::string device;  // the disk's first sector, empty: unreadable
    const char* partitions;
    std::vector<const char*> udevTypes = {};  // of sdb1, sdb2 ... as udev recorded them
  } cases[] = {
      {"stock iPod: the firmware partition has type 0", 2, mbrOf({0x00, 0x0B}), "1"},
      {"iPodLinux added a Linux partition", 3, mbrOf({0x00, 0x0B, 0x83}), "2"},
      {"extended container left out, logical ones counted", 6, mbrOf({0x0C, 0x05}), "3"},
      {"GPT disk", 3, mbrOf({0xEE}), "3"},
      {"device that cannot be read", 2, "", "2"},
      {"unreadable, types from udev", 3, "", "2", {"0x0", "0xb", "0x83"}},
      {"unreadable, extended container from udev", 3, "", "2", {"0xc", "0x5", "0x83"}},
      {"no MBR signature", 2, std::string(512, '\0'), "2"},
  };
  // Each case uses a fresh host; writing dev/sdb makes the first sector readable, and otherwise
  // the expected count comes from the udev types when given and from the sysfs count when not.
  for (const Case& c : cases) {
    FakeHost fake;
    fake.addDisk({"sdb", "Apple", "iPod", 100, c.sysfsPartitions, "1", true});
    if (!c.device.empty()) fake.folder.write("dev/sdb", c.device);
    for (size_t i = 0; i < c.udevTypes.size(); ++i)
      fake.folder.write("run/udev/data/b8:" + std::to_string(17 + i),
                        std::string("E:ID_PART_ENTRY_SCHEME=dos\nE:ID_PART_ENTRY_TYPE=") + c.udevTypes[i] + "\n");
    auto drives = fake.host().instancesOf("Win32_DiskDrive");
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(property(drives[0], "Partitions"), c.partitions) << c.what;
  }
}

TEST(LinuxHost, DrivesAreNumberedBySdLettersThenOtherDisksAndVirtualDevicesAreLeftOut) {
  FakeHost fake;
  // Disks are added out of order, because the expected numbers depend on the names alone and not
  // on the order of creation.
  fake.addDisk({"sdc", "Apple", "iPod", 100, 2, "1", true});
  fake.addDisk({"sda", "ATA", "A", 100, 1, "", false});
  fake.addDisk({"nvme0n1", "", "Fast SSD", 100, 1, "", false});
  fake.addDisk({"mmcblk0", "", "", 100, 1, "", false});
  fake.addVirtual("loop0");
  fake.addVirtual("dm-0");
  LinuxHost host = fake.host();
  std::vector<std::pair<int, std::string>> numbered;
  for (const HostDisk& disk : host.disks()) numbered.emplace_back(disk.number, disk.name);
  // sda and sdc keep their letter numbers 0 and 2, leaving 1 unused; mmcblk0 and nvme0n1 follow
  // the highest sd number in name order as 3 and 4, and loop0 and dm-0 are absent.
  EXPECT_EQ(numbered, (std::vector<std::pair<int, std::string>>{{0, "sda"}, {2, "sdc"}, {3, "mmcblk0"}, {4, "nvme0n1"}}));
  EXPECT_EQ(host.devicePath(2), (fake.folder.path() / "dev/sdc").string());
  // The number left unused by the absent sdb has no device.
  EXPECT_EQ(host.devicePath(1), std::nullopt);
  auto drives = host.instancesOf("Win32_DiskDrive");
  ASSERT_EQ(drives.size(), 4u);
  EXPECT_EQ(property(drives[1], "Name"), "\\\\.\\PHYSICALDRIVE2");
  EXPECT_EQ(drives[3].caption(), "Fast SSD");
  // mmcblk0 has neither vendor nor model, so its caption is its name; nvme0n1 has only a model,
  // and that alone becomes its caption.
  EXPECT_EQ(drives[2].caption(), "mmcblk0");
}

TEST(LinuxHost, TheComputerIsTheHostAndUnknownClassesHaveNoInstances) {
  FakeHost fake;
  fake.folder.write("proc/meminfo", "MemTotal:        8000000 kB\nMemFree: 1 kB\n");
  fake.folder.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: X\n\nprocessor\t: 1\nmodel name\t: X\n");
  auto computers = fake.host().instancesOf("Win32_ComputerSystem");
  ASSERT_EQ(computers.size(), 1u);
  EXPECT_EQ(computers[0].caption(), "lab-pc");
  // MemTotal in kB times 1024: 8000000 × 1024 = 8192000000.
  EXPECT_EQ(property(computers[0], "TotalPhysicalMemory"), "8192000000");
  // Two processor blocks in cpuinfo give two logical processors.
  EXPECT_EQ(property(computers[0], "NumberOfLogicalProcessors"), "2");
  EXPECT_TRUE(fake.host().instancesOf("Win32_HeatPipe").empty());
  // The fake host has no disks, so the disk class is empty as well.
  EXPECT_TRUE(fake.host().instancesOf("Win32_DiskDrive").empty());
}

}  // namespace
}  // namespace corvina::management

namespace corvina::management {
namespace {

std::vector<std::string> captions(const LinuxHost& host, const std::string& className) {
  std::vector<std::string> found;
  // A Null caption shows as "<null>", so it still takes a place in the list.
  for (const Instance& instance : host.instancesOf(className)) found.push_back(instance.caption().value_or("<null>"));
  return found;
}

TEST(LinuxHost, OtherClassesComeFromWhatTheHostTells) {
  FakeHost fake;
  const auto& f = fake.folder;
  // Both cpuinfo blocks share physical id 0, so only one processor instance is expected.
  f.write("proc/cpuinfo",
          "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\nmodel name\t: Intel(R) Core(TM) "
          "i7\nstepping\t: 10\nphysical id\t: 0\n\nprocessor\t: 1\nvendor_id\t: GenuineIntel\nphysical id\t: 0\n");
  // The first device has kbd but not leds and no mouse handler, so it is neither a keyboard nor a
  // pointing device.
  f.write("proc/bus/input/devices",
          "I: Bus=0019\nN: Name=\"Power Button\"\nH: Handlers=kbd event0\n\n"
          "I: Bus=0011\nN: Name=\"AT Translated Set 2 keyboard\"\nH: Handlers=sysrq kbd leds event3\n\n"
          "I: Bus=0003\nN: Name=\"Logitech USB Optical Mouse\"\nH: Handlers=mouse0 event5\n");
  // The second, indented line has no " [", so it must not make a second sound device.
  f.write("proc/asound/cards", " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                               "                      HDA Intel PCH at 0xf7f10000 irq 130\n");
  f.write("sys/bus/pci/devices/0000:00:14.0/class", "0x0c0330\n");
  f.write("sys/bus/pci/devices/0000:00:14.0/vendor", "0x8086\n");
  f.write("sys/bus/pci/devices/0000:00:14.0/device", "0xa12f\n");
  f.write("sys/bus/pci/devices/0000:00:1a.0/class", "0x0c0320\n");
  // A PCI function of another class, which the controller list must skip.
  f.write("sys/bus/pci/devices/0000:00:02.0/class", "0x030000\n");
  f.write("sys/bus/usb/devices/usb1/bDeviceClass", "09\n");
  f.write("sys/bus/usb/devices/1-1/bDeviceClass", "00\n");
  f.write("sys/bus/usb/devices/1-1/idVendor", "05ac\n");
  f.write("sys/bus/usb/devices/1-1/idProduct", "1209\n");
  f.write("sys/bus/usb/devices/1-1/1-1:1.0/bInterfaceClass", "08\n");
  f.write("sys/bus/usb/devices/1-2/bDeviceClass", "00\n");
  f.write("sys/bus/usb/devices/1-2/1-2:1.0/bInterfaceClass", "03\n");
  // A top-level interface entry whose name has a colon must not count as a hub or a storage
  // device; 1-2, with only interface class 03, is skipped as well.
  f.write("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "08\n");
  f.write("sys/class/net/lo/address", "00:00:00:00:00:00\n");
  f.write("sys/class/net/eth0/address", "52:54:00:12:34:56\n");
  f.write("sys/class/net/eth0/type", "1\n");
  f.write("sys/class/net/eth0/speed", "1000\n");
  // The AC supply is not of type Battery, so only one battery is expected.
  f.write("sys/class/power_supply/AC/type", "Mains\n");
  f.write("sys/class/power_supply/BAT0/type", "Battery\n");
  f.write("sys/class/dmi/id/bios_version", "1.2.3\n");
  f.write("sys/class/dmi/id/board_name", "Board X\n");
  // sr0 is a plain folder here, not a disk made by addDisk, so it has no size and no device link.
  f.write("sys/block/sr0/device/vendor", "HL-DT-ST\n");
  f.write("sys/block/sr0/device/model", "DVDRAM GH24NSB0\n");
  LinuxHost host = fake.host();

  EXPECT_EQ(captions(host, "Win32_Processor"), std::vector<std::string>{"Intel64 Family 6 Model 158 Stepping 10"});
  EXPECT_EQ(host.instancesOf("Win32_Processor")[0].value("Name"), "Intel(R) Core(TM) i7");
  EXPECT_EQ(captions(host, "Win32_Keyboard"), std::vector<std::string>{"AT Translated Set 2 keyboard"});
  EXPECT_EQ(captions(host, "Win32_PointingDevice"), std::vector<std::string>{"Logitech USB Optical Mouse"});
  EXPECT_EQ(captions(host, "Win32_SoundDevice"), std::vector<std::string>{"HDA Intel PCH"});
  EXPECT_EQ(captions(host, "Win32_USBController"),
            (std::vector<std::string>{"USB xHCI Compliant Host Controller", "Standard Enhanced PCI to USB Host Controller"}));
  EXPECT_EQ(host.instancesOf("Win32_USBController")[0].value("PNPDeviceID"), "PCI\\VEN_8086&DEV_A12F");
  // Sorted entry names put 1-1 before usb1, so the storage device comes before the root hub.
  EXPECT_EQ(captions(host, "Win32_USBHub"), (std::vector<std::string>{"USB Mass Storage Device", "USB Root Hub"}));
  EXPECT_EQ(captions(host, "Win32_NetworkAdapter"), std::vector<std::string>{"eth0"});
  // 1000 Mbit/s becomes 1000000000 bit/s.
  EXPECT_EQ(host.instancesOf("Win32_NetworkAdapter")[0].value("Speed"), "1000000000");
  EXPECT_EQ(captions(host, "Win32_Battery"), std::vector<std::string>{"Internal Battery"});
  EXPECT_EQ(captions(host, "Win32_BIOS"), std::vector<std::string>{"1.2.3"});
  EXPECT_EQ(host.instancesOf("Win32_BaseBoard")[0].value("Product"), "Board X");
  EXPECT_EQ(captions(host, "Win32_CDROMDrive"), std::vector<std::string>{"HL-DT-ST DVDRAM GH24NSB0"});
  // The optical drive is no disk drive.
  EXPECT_TRUE(host.instancesOf("Win32_DiskDrive").empty());
}

}  // namespace
}  // namespace corvina::management
