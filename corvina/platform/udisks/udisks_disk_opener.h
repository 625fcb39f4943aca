// The desktop's disk service on Linux: UDisks2, reached over D-Bus on the
// system bus (DBUS_SYSTEM_BUS_ADDRESS names another bus, as in tests). It
// opens a disk for the user after polkit has asked them to authenticate,
// as disk utilities do when they back up or restore a whole device.
#pragma once

#include <string>

#include "platform/disk_access.h"

namespace corvina::platform {

// Asks UDisks2 for the block device at `devicePath`: OpenForBackup for
// reading, OpenForRestore for writing. The partition tool reads what it
// replaces, so a restore descriptor that cannot be read (UDisks2 opens it
// write-only) is exchanged for one from OpenDevice("rw"). When the disk is
// busy (both open it exclusively, which fails while one of its partitions
// is mounted), OpenDevice("r" or "rw") opens it without claiming it. A
// refusal is not asked again. Lets window events run while polkit asks the
// user.
DiskGrant openDiskThroughUdisks(const std::string& devicePath, DiskUse use);

}  // namespace corvina::platform
