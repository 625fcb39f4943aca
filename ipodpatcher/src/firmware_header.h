// The start of an iPod firmware (a firmware partition or a firmware file):
// the header words and the image directory, checked before anything is
// read from or written to a partition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_entry.h"

namespace ipodpatcher {

// Banner, header and the directory's 512 bytes from 0x4200.
constexpr size_t kFirmwareHeadSize = 0x4400;

struct FirmwareHeader {
    uint16_t formatVersion = 0;          // 2 or 3
    uint32_t imageBase = 0;              // where the images begin
    // The directory's entries from slot 0 up to the first empty slot.
    std::vector<tarnwick::ImageEntry> directory;
    std::optional<int> resourceSlot;     // the slot of the video models' resource image

    // Where the bytes of a directory entry's image begin (format version 3
    // images begin 512 bytes after their devOffset).
    uint64_t imageStart(const tarnwick::ImageEntry& entry) const;
};

// Reads the first kFirmwareHeadSize bytes of something `size` bytes long.
// Throws a Failure naming `what` unless they hold the firmware header, a
// known format version and an image 0 that lies inside.
FirmwareHeader readFirmwareHeader(const unsigned char* head, uint64_t size,
                                  const std::string& what);

// Whether `size` bytes from `start` lie inside something `limit` bytes long.
bool liesInside(uint64_t start, uint64_t size, uint64_t limit);

}  // namespace ipodpatcher
