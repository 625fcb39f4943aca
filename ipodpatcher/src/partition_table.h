// The partition table of an iPod formatted for Windows: an MBR whose first
// partition (type 0) is the firmware partition and whose second partition
// holds the music.
#pragma once

#include <cstdint>
#include <string>

namespace ipodpatcher {

class Disk;

struct PartitionRange {
    uint64_t offset = 0;   // bytes from the start of the disk
    uint64_t size = 0;     // bytes
};

// The firmware partition's entry, counted in the disk's sectors.
struct FirmwareEntry {
    uint32_t firstSector = 0;
    uint32_t sectorCount = 0;
};

// Parses the first 512 bytes of a disk named `name`. Throws a Failure saying
// why when the table is not an iPod's: no MBR, an Apple partition map, a
// first partition that is not of type 0, or no music partition behind it.
FirmwareEntry parsePartitionTable(const unsigned char* mbr, const std::string& name);

// The firmware partition in bytes with sectors of `sectorSize` bytes. Throws
// a Failure when it runs past the end of a disk `diskSize` bytes long.
PartitionRange byteRange(const FirmwareEntry& entry, unsigned sectorSize, uint64_t diskSize,
                         const std::string& name);

// Reads and parses the partition table of `disk`.
FirmwareEntry readPartitionTable(const Disk& disk);

}  // namespace ipodpatcher
