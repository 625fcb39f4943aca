/*
 * Builds sample disk images as byte vectors: an MBR with two partition entries, filler, and a
 * firmware blob at the firmware partition's start.
 */
#include "sample_disk.h"

#include "sample_firmware.h"

namespace tarnwick::sample {

namespace {

void putWord(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

std::vector<unsigned char> makeMbr(const DiskLayout& layout) {
    std::vector<unsigned char> mbr(512);
    // Entries sit at 446 and 462, with the type byte at +4, the start sector at +8 and the sector
    // count at +12, little-endian.
    mbr[446 + 4] = layout.firmwareType;
    putWord(mbr, 446 + 8, layout.firmwareStart);
    putWord(mbr, 446 + 12, layout.firmwareSectors);
    mbr[462 + 4] = layout.musicType;
    // The music partition starts right after the firmware partition: 63 + 2048 = sector 2111 by
    // default.
    putWord(mbr, 462 + 8, layout.firmwareStart + layout.firmwareSectors);
    putWord(mbr, 462 + 12, layout.musicSectors);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    return mbr;
}

std::vector<unsigned char> makeDisk(const DiskLayout& layout, const std::vector<unsigned char>& firmware) {
    std::vector<unsigned char> disk = patternBytes(layout.diskSize(), 99);
    const std::vector<unsigned char> mbr = makeMbr(layout);
    std::copy(mbr.begin(), mbr.end(), disk.begin());
    // With the defaults the firmware starts at byte 63 × 512 = 32256.
    std::copy(firmware.begin(), firmware.end(), disk.begin() + long(layout.firmwareOffset()));
    return disk;
}

}  // namespace tarnwick::sample
