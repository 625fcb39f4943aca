#include "ipod_disk.h"

#include <cctype>

#include "device/device_facts.h"
#include "platform/management/management.h"

namespace corvina::bootloader {
namespace {

// The serial comes from the device: it goes on the tool's command line and
// into a backup's file name, so only plain characters are kept.
std::string plainSerial(const std::string& serial) {
  std::string plain;
  for (unsigned char c : serial)
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') plain += char(c);
  return plain;
}

}  // namespace

std::optional<IpodDisk> ipodDiskOfNumber(int number) {
  std::optional<std::string> path = management::physicalDriveHostPath(number);
  if (!path) return std::nullopt;
  IpodDisk disk{*path, std::nullopt, ""};
  for (const management::Instance& drive : management::instancesOf("Win32_DiskDrive")) {
    if (diskNumberFromName(drive.value("Name").value_or("")) != number) continue;
    std::string sectorSize = drive.value("BytesPerSector").value_or("");
    if (sectorSize == "512" || sectorSize == "2048") disk.sectorSize = unsigned(std::stoul(sectorSize));
    disk.serial = plainSerial(drive.value("SerialNumber").value_or(""));
    break;
  }
  return disk;
}

std::string descriptorDiskArguments(int descriptor, const IpodDisk& disk) {
  std::string arguments = "--disk /dev/fd/" + std::to_string(descriptor);
  if (disk.sectorSize) arguments += " --sector-size " + std::to_string(*disk.sectorSize);
  if (!disk.serial.empty()) arguments += " --serial " + disk.serial;
  return arguments;
}

}  // namespace corvina::bootloader
