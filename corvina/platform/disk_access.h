// Access to a disk the user may not open: the desktop's disk service opens
// it for the user (after asking them to authenticate, when its policy says
// so) and hands over an open descriptor. The program installs the service's
// client at start; without one every request is refused.
#pragma once

#include <functional>
#include <string>

namespace corvina::platform {

enum class DiskUse { Read, Write };

struct DiskGrant {
  int descriptor = -1;   // open descriptor of the whole disk, owned by the caller; -1 when refused
  std::string refusal;   // why not, when refused
};

using DiskOpener = std::function<DiskGrant(const std::string& devicePath, DiskUse use)>;

// nullptr: no service.
void setDiskOpener(DiskOpener opener);

// Asks the installed service for the disk at `devicePath` (a host path such
// as /dev/sdb).
DiskGrant openDiskForUser(const std::string& devicePath, DiskUse use);

}  // namespace corvina::platform
