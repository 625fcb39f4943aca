// Where a disk's firmware partition lies in bytes, which needs the sector
// size its partition table counts in: a block device's own; for an image
// file the size asked for, or else the one of 512 and 2048 with which the
// partition fits the image and starts with a firmware header.
#pragma once

#include <optional>
#include <string>

#include "firmware_header.h"
#include "partition_table.h"

namespace ipodpatcher {

class Disk;

struct FirmwareLocation {
    PartitionRange range;
    unsigned sectorSize = 512;
    FirmwareHeader header;
};

// `requested` is the sector size the command line or the management service
// gave (`requestedBy` names which, for messages); a block device that
// disagrees is refused. Throws a Failure saying why when the partition
// table is not an iPod's, the partition holds no firmware, or the sector
// size of an image cannot be told.
FirmwareLocation locateFirmware(const Disk& disk, std::optional<unsigned> requested,
                                const std::string& requestedBy);

// The partition's range alone, for putting a backup back onto a partition
// whose firmware an interrupted write left incomplete.
PartitionRange locatePartition(const Disk& disk, unsigned sectorSize);

}  // namespace ipodpatcher
