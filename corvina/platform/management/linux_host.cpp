#include "linux_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "sysfs_read.h"

namespace fs = std::filesystem;

namespace corvina::management {
namespace {

// Block devices that are no physical disk (or that are another class's).
const char* const kNotDisks[] = {"loop", "ram", "zram", "dm-", "md", "nbd", "sr", "fd", "zd"};

bool isDiskName(const std::string& name) {
  for (const char* prefix : kNotDisks)
    if (startsWith(name, prefix)) return false;
  return true;
}

// Number of an sd<letters> name (sda 0, sdz 25, sdaa 26), or -1.
int sdNumber(const std::string& name) {
  if (!startsWith(name, "sd") || name.size() < 3 || name.size() > 5) return -1;
  int number = 0;
  for (char c : name.substr(2)) {
    if (c < 'a' || c > 'z') return -1;
    number = number * 26 + (c - 'a' + 1);
  }
  return number - 1;
}

// The USB device folder above a block device (the one holding idVendor), or
// empty when the disk is not on USB.
fs::path usbDeviceOf(const fs::path& sysPath) {
  std::error_code ec;
  fs::path real = fs::canonical(sysPath, ec);
  if (ec) return {};
  for (fs::path dir = real; dir.has_relative_path() && dir != dir.parent_path(); dir = dir.parent_path())
    if (fs::exists(dir / "idVendor", ec)) return dir;
  return {};
}

bool pathHas(const fs::path& sysPath, const std::string& part) {
  std::error_code ec;
  fs::path real = fs::canonical(sysPath, ec);
  return !ec && real.string().find(part) != std::string::npos;
}

bool isExtendedContainer(unsigned type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// A partition's MBR type as udev recorded it (<root>/run/udev/data/b<maj:min>,
// readable without the right to read the disk); nullopt when udev did not
// record one, or the partition is not from an MBR.
std::optional<unsigned> udevMbrType(const fs::path& udevData, const fs::path& partition) {
  std::string text = readText(udevData / ("b" + readValue(partition / "dev")));
  if (text.find("E:ID_PART_ENTRY_SCHEME=dos\n") == std::string::npos) return std::nullopt;
  auto at = text.find("E:ID_PART_ENTRY_TYPE=");
  if (at == std::string::npos) return std::nullopt;
  try {
    return static_cast<unsigned>(std::stoul(text.substr(at + 21), nullptr, 16));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The partitions Windows counts. Linux makes a partition of every MBR entry
// with sectors, but Windows skips entries of type 0 (unused), which is the
// type of an iPod's firmware partition: a stock iPod counts 1 there and 2
// here. So primary entries are taken from the MBR itself when the device can
// be read (extended containers left out, their logical partitions counted);
// otherwise from the types udev recorded; otherwise, and for GPT disks, every
// partition Linux lists counts.
int partitionCount(const fs::path& sysPath, const fs::path& device, const fs::path& udevData) {
  std::vector<std::pair<int, fs::path>> partitions;  // number, sysfs folder
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sysPath, ec))
    if (fs::exists(entry.path() / "partition", ec))
      partitions.emplace_back(std::atoi(readValue(entry.path() / "partition").c_str()), entry.path());

  unsigned char mbr[512];
  std::ifstream in(device, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(mbr), sizeof mbr) || mbr[510] != 0x55 || mbr[511] != 0xAA) {
    int count = 0;
    for (const auto& [number, folder] : partitions) {
      auto type = udevMbrType(udevData, folder);
      if (!type || (*type != 0 && !isExtendedContainer(*type))) ++count;
    }
    return count;
  }
  int count = 0;
  for (int slot = 0; slot < 4; ++slot) {
    const unsigned char* entry = mbr + 446 + 16 * slot;
    unsigned type = entry[4];
    uint32_t sectors = entry[12] | entry[13] << 8 | entry[14] << 16 | static_cast<uint32_t>(entry[15]) << 24;
    if (type == 0xEE) return static_cast<int>(partitions.size());  // GPT behind a protective MBR
    if (type != 0 && sectors != 0 && !isExtendedContainer(type)) ++count;
  }
  for (const auto& partition : partitions)
    if (partition.first > 4) ++count;
  return count;
}

// SCSI serial number page (0x80): four header bytes, then the serial.
std::string serialFromVpd(const fs::path& file) {
  std::string page = readText(file);
  if (page.size() <= 4) return {};
  return trim(page.substr(4, static_cast<unsigned char>(page[3])));
}

void add(Instance& instance, const std::string& name, const std::string& value) {
  instance.properties.push_back(Property{name, value});
}

// Adds the property only when the host told its value; otherwise Null.
void addKnown(Instance& instance, const std::string& name, const std::string& value) {
  instance.properties.push_back(Property{name, value.empty() ? std::nullopt : std::optional(value)});
}

}  // namespace

LinuxHost::LinuxHost(fs::path root) : root_(std::move(root)) {}

std::vector<Instance> LinuxHost::instancesOf(const std::string& className) const {
  if (className == "Win32_ComputerSystem") return computerSystem();
  if (className == "Win32_DiskDrive") return diskDrives();
  return devices(className);
}

std::string LinuxHost::hostName() const {
  return readValue(root_ / "proc/sys/kernel/hostname");
}

std::vector<HostDisk> LinuxHost::disks() const {
  std::vector<HostDisk> sd;
  std::vector<HostDisk> others;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_ / "sys/block", ec)) {
    std::string name = entry.path().filename().string();
    if (!isDiskName(name) || !fs::exists(entry.path() / "device", ec)) continue;
    HostDisk disk{sdNumber(name), name, entry.path()};
    (disk.number >= 0 ? sd : others).push_back(disk);
  }
  auto byNumber = [](const HostDisk& a, const HostDisk& b) { return a.number < b.number; };
  std::sort(sd.begin(), sd.end(), byNumber);
  std::sort(others.begin(), others.end(), [](const HostDisk& a, const HostDisk& b) { return a.name < b.name; });
  int next = sd.empty() ? 0 : sd.back().number + 1;
  for (HostDisk& disk : others) disk.number = next++;
  sd.insert(sd.end(), others.begin(), others.end());
  return sd;
}

std::optional<std::string> LinuxHost::devicePath(int n) const {
  for (const HostDisk& disk : disks())
    if (disk.number == n) return (root_ / "dev" / disk.name).string();
  return std::nullopt;
}

std::vector<Instance> LinuxHost::computerSystem() const {
  Instance computer{"Win32_ComputerSystem", {}};
  std::string name = hostName();
  std::string domain = readValue(root_ / "proc/sys/kernel/domainname");
  if (domain == "(none)") domain.clear();
  fs::path dmi = root_ / "sys/class/dmi/id";
  std::string cpuinfo = readText(root_ / "proc/cpuinfo");
  int logical = 0;
  for (size_t at = 0; (at = cpuinfo.find("\nprocessor", at)) != std::string::npos; ++at) ++logical;
  if (startsWith(cpuinfo, "processor")) ++logical;
  std::string memory;
  std::string meminfo = readText(root_ / "proc/meminfo");
  if (auto at = meminfo.find("MemTotal:"); at != std::string::npos) {
    try {
      memory = std::to_string(std::stoull(meminfo.substr(at + 9)) * 1024);
    } catch (const std::exception&) {
    }
  }
  addKnown(computer, "Caption", name);
  addKnown(computer, "Domain", domain);
  addKnown(computer, "Manufacturer", readValue(dmi / "sys_vendor"));
  addKnown(computer, "Model", readValue(dmi / "product_name"));
  addKnown(computer, "Name", name);
  addKnown(computer, "NumberOfLogicalProcessors", logical ? std::to_string(logical) : "");
  addKnown(computer, "TotalPhysicalMemory", memory);
  return {computer};
}

std::vector<Instance> LinuxHost::diskDrives() const {
  std::vector<Instance> drives;
  std::string system = hostName();
  for (const HostDisk& disk : disks()) {
    fs::path device = disk.sysPath / "device";
    fs::path usb = usbDeviceOf(disk.sysPath);
    std::string vendor = readValue(device / "vendor");
    std::string model = readValue(device / "model");
    if (model.empty()) model = readValue(device / "name");  // memory cards
    std::string caption;
    if (!usb.empty())
      caption = trim(vendor + " " + model) + " USB Device";
    else
      caption = model.empty() ? disk.name : model;
    std::string serial = !usb.empty() ? readValue(usb / "serial") : readValue(device / "serial");
    if (serial.empty()) serial = serialFromVpd(device / "vpd_pg80");
    std::string interface = !usb.empty()                            ? "USB"
                            : pathHas(disk.sysPath, "/ata")         ? "IDE"
                            : startsWith(disk.name, "mmcblk")       ? "SD"
                                                                    : "SCSI";
    std::string mediaType = readValue(disk.sysPath / "removable") == "1" ? "Removable Media"
                            : !usb.empty()                              ? "External hard disk media"
                                                                        : "Fixed hard disk media";
    std::string sectorSize = readValue(disk.sysPath / "queue/logical_block_size");
    std::string size;
    try {
      size = std::to_string(std::stoull(readValue(disk.sysPath / "size")) * 512);  // sysfs counts 512-byte units
    } catch (const std::exception&) {
    }
    std::string physicalName = "\\\\.\\PHYSICALDRIVE" + std::to_string(disk.number);

    Instance drive{"Win32_DiskDrive", {}};
    addKnown(drive, "BytesPerSector", sectorSize);
    add(drive, "Caption", caption);
    add(drive, "Description", "Disk drive");
    add(drive, "DeviceID", physicalName);
    add(drive, "Index", std::to_string(disk.number));
    add(drive, "InterfaceType", interface);
    add(drive, "MediaLoaded", "True");
    add(drive, "MediaType", mediaType);
    add(drive, "Model", caption);
    add(drive, "Name", physicalName);
    add(drive, "Partitions", std::to_string(partitionCount(disk.sysPath, root_ / "dev" / disk.name, root_ / "run/udev/data")));
    addKnown(drive, "SerialNumber", serial);
    addKnown(drive, "Size", size);
    add(drive, "Status", "OK");
    addKnown(drive, "SystemName", system);
    drives.push_back(drive);
  }
  return drives;
}

}  // namespace corvina::management
