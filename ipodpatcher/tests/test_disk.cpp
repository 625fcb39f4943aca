#include "test_disk.h"

#include "sample_firmware.h"

namespace fs = std::filesystem;
using namespace tarnwick::sample;

namespace {

void putWord(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

Bytes makeMbr(const DiskLayout& layout) {
    Bytes mbr(512);
    mbr[446 + 4] = layout.firmwareType;
    putWord(mbr, 446 + 8, layout.firmwareStart);
    putWord(mbr, 446 + 12, layout.firmwareSectors);
    mbr[462 + 4] = layout.musicType;
    putWord(mbr, 462 + 8, layout.firmwareStart + layout.firmwareSectors);
    putWord(mbr, 462 + 12, layout.musicSectors);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    return mbr;
}

Bytes makeDisk(const DiskLayout& layout, const Bytes& firmware) {
    Bytes disk = patternBytes(layout.diskSize(), 99);
    const Bytes mbr = makeMbr(layout);
    std::copy(mbr.begin(), mbr.end(), disk.begin());
    std::copy(firmware.begin(), firmware.end(), disk.begin() + long(layout.firmwareOffset()));
    return disk;
}

Bytes partitionOf(const Bytes& disk, const DiskLayout& layout) {
    const auto start = disk.begin() + long(layout.firmwareOffset());
    return Bytes(start, start + long(layout.firmwareSize()));
}

Bytes outsidePartitionOf(const Bytes& disk, const DiskLayout& layout) {
    Bytes outside(disk.begin(), disk.begin() + long(layout.firmwareOffset()));
    outside.insert(outside.end(), disk.begin() + long(layout.firmwareOffset() + layout.firmwareSize()),
                   disk.end());
    return outside;
}

Bytes vendorFirmware(uint16_t formatVersion, size_t osSize, bool withResource) {
    std::vector<SampleImage> images{
        {"!ATA", 0x6F736F73, 0x10000000, 0x40, 0x00010900, patternBytes(osSize, 1)},
        {"!ATA", 0x61757064, 0x10000000, 0, 0x00010900, patternBytes(3000, 2)}};
    if (withResource)
        images.push_back({"!ATA", 0x72737263, 0x11000000, 0, 0x00010900, patternBytes(5000, 3)});
    return makeFirmware(formatVersion, images);
}
