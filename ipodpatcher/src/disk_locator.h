// Where the disks and files named on the command line are on this host, and
// what is known of a disk before it is opened.
#pragma once

#include <optional>
#include <string>

namespace ipodpatcher {

// A path from the command line: as it was given (for messages) and where it
// is on this host.
struct PathArgument {
    std::string given;
    std::string host;
};

// The disk to work on: a block device, a disk image file or an inherited
// descriptor ("/dev/fd/N"), and what is known of it.
struct DiskChoice {
    PathArgument path;
    std::optional<unsigned> sectorSize;   // as --sector-size or the management service says
    std::string sectorSizeSource = "--sector-size";
    std::optional<std::string> caption;   // "Apple iPod", for messages
    std::optional<std::string> serial;    // names the disk's backups
};

// The host path of a path argument: a Windows path goes through the drive
// map, a relative path is taken from the current folder with Windows' name
// rules; "/dev/fd/N" stays as it is. Throws a Failure when it leads nowhere
// (a drive not mapped).
std::string hostPath(const std::string& argument);

// The disk given by --disk: its caption from the device and its serial
// number from the management service (or `serial` when given).
DiskChoice diskOfPath(const std::string& argument, std::optional<unsigned> sectorSize,
                      const std::optional<std::string>& serial);

// \\.\PHYSICALDRIVE<number>, with the sector size, caption and serial number
// the management service tells. Throws a Failure when there is no such disk.
DiskChoice diskOfNumber(int number);

// The first disk that the management service captions as an iPod and whose
// partition table is an iPod's. Throws a Failure when there is none, and the
// permission message when an iPod's disk may not be opened.
DiskChoice firstIpodDisk();

}  // namespace ipodpatcher
