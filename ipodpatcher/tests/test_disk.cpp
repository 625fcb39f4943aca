/*
 * Splits a disk image into its firmware partition and everything around it, builds vendor-style
 * firmwares from sample images, and lists the backups that a DiskFolder's partition tool leaves.
 */
#include "test_disk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sample_firmware.h"

namespace fs = std::filesystem;
using namespace tarnwick::sample;

Bytes partitionOf(const Bytes& disk, const DiskLayout& layout) {
    // The disk must hold the whole partition. The long casts only suit iterator arithmetic.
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

std::vector<std::string> DiskFolder::backupFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a backup folder that does not exist yields an empty list
    // instead of throwing.
    for (const auto& entry : fs::directory_iterator(backupFolder(), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string DiskFolder::onlyBackup() const {
    const auto names = backupFiles();
    EXPECT_EQ(names.size(), 1u);
    // When there is no backup, it returns an empty path after the EXPECT has already failed the
    // test.
    return names.empty() ? "" : backupFolder() + "/" + names.front();
}
