// The iPod's disk as the management service describes it, and how the
// partition tool is pointed at a descriptor of it that the desktop opened for
// the user.
#pragma once

#include <optional>
#include <string>

namespace corvina::bootloader {

struct IpodDisk {
  std::string devicePath;               // host path of the whole disk, e.g. /dev/sdb
  std::optional<unsigned> sectorSize;   // BytesPerSector, when 512 or 2048
  std::string serial;                   // SerialNumber, letters, digits, '.', '-' and '_' only
};

// The iPod's disk: the disk numbered ipodDiskNumber, or, while that is not
// known yet (a loader installed from the command line at start-up), the
// first disk the service captions as an iPod. nullopt when there is none.
std::optional<IpodDisk> ipodDisk();

// The partition tool's disk arguments for an inherited descriptor:
// "--disk /dev/fd/N", then "--sector-size" and "--serial" when known.
std::string descriptorDiskArguments(int descriptor, const IpodDisk& disk);

}  // namespace corvina::bootloader
