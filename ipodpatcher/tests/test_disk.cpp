#include "test_disk.h"

#include "sample_firmware.h"

namespace fs = std::filesystem;
using namespace tarnwick::sample;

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
