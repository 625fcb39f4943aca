// Where the disks and files named on the command line are on this host.
#pragma once

#include <string>

namespace ipodpatcher {

// The host path of a path argument: a Windows path goes through the drive
// map, a relative path is taken from the current folder with Windows' name
// rules. Throws a Failure when it leads nowhere (a drive not mapped).
std::string hostPath(const std::string& argument);

// The host path of \\.\PHYSICALDRIVE<number>. Throws a Failure when there is
// no such disk.
std::string diskOfNumber(int number);

// The first disk that the management service captions as an iPod and whose
// partition table is an iPod's. Throws a Failure when there is none.
std::string firstIpodDisk();

}  // namespace ipodpatcher
