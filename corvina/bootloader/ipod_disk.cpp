/*
 * Finds the iPod among the system's disk drives and describes it for the partition tool. The
 * description holds its host device path, its sector size when known, and a serial trimmed to
 * plain characters. descriptorDiskArguments turns this description into command-line options.
 */
#include "ipod_disk.h"

#include <cctype>

#include "device/device_facts.h"
#include "platform/management/management.h"
#include "program/app_state.h"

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

std::optional<IpodDisk> ipodDisk() {
  std::vector<management::Instance> drives = management::instancesOf("Win32_DiskDrive");
  const management::Instance* ipod = nullptr;
  for (const management::Instance& drive : drives) {
    int16_t number = diskNumberFromName(drive.value("Name").value_or(""));
    bool captionedIpod = drive.caption().value_or("").find("iPod") != std::string::npos;
    if (number == kNoDiskNumber) continue;
    // A remembered disk number wins; only when none is remembered is the first drive whose caption
    // contains iPod taken.
    if (number == app().ipodDiskNumber || (app().ipodDiskNumber == kNoDiskNumber && captionedIpod)) {
      ipod = &drive;
      break;
    }
  }
  if (!ipod) return std::nullopt;
  std::optional<std::string> path = management::physicalDriveHostPath(diskNumberFromName(*ipod->value("Name")));
  if (!path) return std::nullopt;
  IpodDisk disk{*path, std::nullopt, plainSerial(ipod->value("SerialNumber").value_or(""))};
  std::string sectorSize = ipod->value("BytesPerSector").value_or("");
  // Any other reported size leaves sectorSize empty, so no --sector-size option is passed.
  if (sectorSize == "512" || sectorSize == "2048") disk.sectorSize = unsigned(std::stoul(sectorSize));
  return disk;
}

std::string descriptorDiskArguments(int descriptor, const IpodDisk& disk) {
  // E.g. descriptor 5, sector size 2048 and serial AB1 give --disk /dev/fd/5 --sector-size 2048
  // --serial AB1.
  std::string arguments = "--disk /dev/fd/" + std::to_string(descriptor);
  if (disk.sectorSize) arguments += " --sector-size " + std::to_string(*disk.sectorSize);
  if (!disk.serial.empty()) arguments += " --serial " + disk.serial;
  return arguments;
}

}  // namespace corvina::bootloader
