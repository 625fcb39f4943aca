// The partition table of an iPod formatted for Windows: an MBR whose first
// partition (type 0) is the firmware partition and whose second partition
// holds the music.
#pragma once

#include <cstdint>

namespace ipodpatcher {

class Disk;

struct PartitionRange {
    uint64_t offset = 0;   // bytes from the start of the disk
    uint64_t size = 0;     // bytes
};

// The firmware partition of `disk`, in bytes (the table counts in the disk's
// sectors). Throws a Failure saying why when the table is not an iPod's:
// no MBR, an Apple partition map, a first partition that is not of type 0,
// no music partition behind it, or a firmware partition beyond the end
// of the disk.
PartitionRange findFirmwarePartition(const Disk& disk);

}  // namespace ipodpatcher
