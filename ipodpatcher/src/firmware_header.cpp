/*
 * Checks the first 0x4400 bytes of a firmware and decodes them into a FirmwareHeader. It tests
 * three fixed header words at 0x100 and takes the format version from the high half of the third.
 * It then reads the image directory slot by slot until the first all-zero slot. Finally it
 * requires image 0 to have bytes and to lie within the given size, so later reads from the
 * partition can rely on it.
 */
#include "firmware_header.h"

#include <algorithm>

#include "failure.h"
#include "firmware_ops.h"

namespace ipodpatcher {

namespace {

// This is the number of entries that fit between the directory offset and the end of the head, so
// the slot loop never reads past kFirmwareHeadSize.
constexpr int kDirectorySlots = int((kFirmwareHeadSize - tarnwick::kDirectoryOffset) /
                                    tarnwick::kEntrySize);

// Little-endian: the bytes 01 02 03 04 give 0x04030201.
uint32_t wordAt(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool isEmptySlot(const unsigned char* raw) {
    return std::all_of(raw, raw + tarnwick::kEntrySize, [](unsigned char b) { return b == 0; });
}

// The resource image's id is "rsrc"; it is accepted in either byte order.
bool isResourceImage(const tarnwick::ImageEntry& entry) {
    return entry.id == tarnwick::kResourceImageId ||
           entry.id == __builtin_bswap32(tarnwick::kResourceImageId);
}

}  // namespace

uint64_t FirmwareHeader::imageStart(const tarnwick::ImageEntry& entry) const {
    // Example: a devOffset of 0x4400 in format version 3 gives 0x4600.
    return uint64_t(entry.devOffset) + (formatVersion == 3 ? 512 : 0);
}

bool liesInside(uint64_t start, uint64_t size, uint64_t limit) {
    // Subtracting rather than adding start and size cannot overflow, and testing start first keeps
    // limit - start from wrapping. For example, start 10 and size 5 fit a limit of 15 but not 14.
    return start <= limit && size <= limit - start;
}

FirmwareHeader readFirmwareHeader(const unsigned char* head, uint64_t size,
                                  const std::string& what) {
    if (size < kFirmwareHeadSize) throw Failure(what + " is too small to hold an iPod firmware");
    if (wordAt(head + 0x100) != 0x5B68695D || wordAt(head + 0x104) != 0x00004000 ||
        (wordAt(head + 0x108) & 0xFFFF) != 0x010C)
        throw Failure(what + " holds no iPod firmware (no firmware header at 0x100)");

    FirmwareHeader header;
    header.formatVersion = uint16_t(wordAt(head + 0x108) >> 16);
    if (header.formatVersion != 2 && header.formatVersion != 3)
        throw Failure(what + " holds an iPod firmware of unknown format version " +
                      std::to_string(header.formatVersion));
    // The version 3 image base lies 512 bytes later, the same shift that imageStart adds.
    header.imageBase = header.formatVersion == 3 ? 0x4600 : 0x4400;

    for (int slot = 0; slot < kDirectorySlots; ++slot) {
        const unsigned char* raw = head + tarnwick::kDirectoryOffset + tarnwick::kEntrySize * slot;
        if (isEmptySlot(raw)) break;
        header.directory.push_back(tarnwick::decodeEntry(raw));
        // Only the first resource image found is recorded.
        if (!header.resourceSlot && isResourceImage(header.directory.back()))
            header.resourceSlot = slot;
    }
    if (header.directory.empty())
        throw Failure(what + " holds no iPod firmware (its image directory at 0x4200 is empty)");
    const tarnwick::ImageEntry& image0 = header.directory.front();
    // Image 0 may not start below the master offset. Its bounds are checked against `size`, which
    // for a partition is the partition's length and not the disk's.
    if (image0.len == 0 || image0.devOffset < tarnwick::kMasterDevOffset ||
        !liesInside(header.imageStart(image0), image0.len, size))
        throw Failure(what + " holds no usable iPod firmware (image 0 of its directory lies "
                             "outside its image area)");
    return header;
}

}  // namespace ipodpatcher
