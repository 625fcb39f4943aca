/*
 * Finds the byte range and header of a disk's firmware partition by reading the partition table
 * once and then applying a sector size to it. A block device's own sector size takes precedence,
 * and a request that disagrees is refused. Otherwise a requested size is used as given. An image
 * with no requested size is tried with 512 and then 2048, and succeeds only when exactly one of
 * them yields a readable firmware header.
 */
#include "firmware_location.h"

#include <vector>

#include "disk.h"
#include "failure.h"

namespace ipodpatcher {

namespace {

FirmwareLocation locateWith(const Disk& disk, const FirmwareEntry& entry, unsigned sectorSize) {
    FirmwareLocation location;
    location.sectorSize = sectorSize;
    location.range = byteRange(entry, sectorSize, disk.size(), disk.name());
    const std::string name = "the firmware partition of " + disk.name();
    // This check comes before the read, so reading the head cannot run past the partition; the
    // header's own bounds are then checked against the partition's size.
    if (location.range.size < kFirmwareHeadSize)
        throw Failure(name + " is too small to hold an iPod firmware");
    std::vector<unsigned char> head(kFirmwareHeadSize);
    disk.read(location.range.offset, head.data(), head.size());
    location.header = readFirmwareHeader(head.data(), location.range.size, name);
    return location;
}

}  // namespace

FirmwareLocation locateFirmware(const Disk& disk, std::optional<unsigned> requested,
                                const std::string& requestedBy) {
    const FirmwareEntry entry = readPartitionTable(disk);
    if (const auto own = disk.deviceSectorSize()) {
        if (requested && *requested != *own)
            throw Failure(disk.name() + " has " + std::to_string(*own) + "-byte sectors, not " +
                          std::to_string(*requested) + " as " + requestedBy + " says");
        return locateWith(disk, entry, *own);
    }
    if (requested) return locateWith(disk, entry, *requested);

    std::optional<FirmwareLocation> found;
    std::string reasons;
    bool both = false;
    for (const unsigned size : {512u, 2048u}) {
        try {
            const FirmwareLocation location = locateWith(disk, entry, size);
            // `both` becomes true only when 2048 also succeeds after 512 did; a single success at
            // 2048 leaves it false.
            both = found.has_value();
            found = location;
        } catch (const Failure& failure) {
            reasons += "; with " + std::to_string(size) + "-byte sectors, " + failure.what();
        }
    }
    if (found && !both) return *found;
    // Either both sizes fit, which is ambiguous, or neither did, and then the message joins each
    // size's reason.
    throw Failure("cannot tell the sector size of " + disk.name() +
                  (both ? ": its firmware partition fits 512- and 2048-byte sectors" : reasons) +
                  "; pass --sector-size 512 or 2048");
}

PartitionRange locatePartition(const Disk& disk, unsigned sectorSize) {
    // The header check is skipped, since the partition may not hold a complete firmware.
    return byteRange(readPartitionTable(disk), sectorSize, disk.size(), disk.name());
}

}  // namespace ipodpatcher
