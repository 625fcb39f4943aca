// What the iPod's disk properties tell the rest of the program, and the
// summary shown on the iPod page.
#pragma once

#include <cstdint>
#include <string>

#include "program/app_state.h"

namespace corvina {

struct DeviceFacts {
  int16_t diskNumber = kNoDiskNumber;
  uint64_t size = 0;  // bytes
  std::string serial;
  bool ipodLinuxInstalled = false;
  bool rockboxInstalled = false;
};

// The physical disk number at the end of a disk's Name
// ("\\.\PHYSICALDRIVE2" -> 2). All its digits count: taking only the last
// one would name disk 0, usually the system disk, for PHYSICALDRIVE10.
// kNoDiskNumber when the name does not end in a number up to 9999.
int16_t diskNumberFromName(const std::string& name);

// Takes one property row of the iPod's disk into the facts: Name, Size,
// SerialNumber and Partitions count; other rows change nothing.
void applyPropertyRow(DeviceFacts& facts, const std::string& name, const std::string& value);

// The disk number as the page and the status line show it: a disk that was
// never found shows 0.
int shownDiskNumber(int16_t diskNumber);

// Five lines, each ended by CR LF: drive location, size, serial number and
// whether iPodLinux and Rockbox are installed.
std::string summaryText(const DeviceFacts& facts);

}  // namespace corvina
