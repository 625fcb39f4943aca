// Small iPod disk images for the tests, the benchmarks and the demo: an MBR,
// a firmware partition and a music partition.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick::sample {

struct DiskLayout {
    unsigned sectorSize = 512;
    uint32_t firmwareStart = 63;      // in sectors
    uint32_t firmwareSectors = 2048;
    uint32_t musicSectors = 64;
    uint8_t firmwareType = 0;
    uint8_t musicType = 0x0B;

    uint64_t firmwareOffset() const { return uint64_t(firmwareStart) * sectorSize; }
    uint64_t firmwareSize() const { return uint64_t(firmwareSectors) * sectorSize; }
    uint64_t diskSize() const { return firmwareOffset() + firmwareSize() + uint64_t(musicSectors) * sectorSize; }
};

// The 512-byte MBR of a layout.
std::vector<unsigned char> makeMbr(const DiskLayout& layout);

// A disk image: the MBR, filler bytes between the MBR and the partition and
// in the music partition, and `firmware` at the start of a firmware
// partition whose remaining bytes are filler too.
std::vector<unsigned char> makeDisk(const DiskLayout& layout, const std::vector<unsigned char>& firmware);

}  // namespace tarnwick::sample
