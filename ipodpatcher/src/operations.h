// The three things the partition tool does to an iPod's firmware partition.
#pragma once

#include <optional>
#include <string>

namespace ipodpatcher {

// A path from the command line: as it was given (for messages) and where it
// is on this host.
struct PathArgument {
    std::string given;
    std::string host;
};

// The disk to work on: a block device or a disk image file, and the sector
// size asked for on the command line (none: the device's, or 512 for an image).
struct DiskChoice {
    PathArgument path;
    std::optional<unsigned> sectorSize;
};

// -r: reads the whole firmware partition into `file`, block by block, so the
// file grows as it is read. A failed read removes the partial file.
void readPartition(const DiskChoice& disk, const PathArgument& file);

// -w: writes `file`, which must be an iPod firmware, at the start of the
// firmware partition; the partition's bytes behind it stay as they are.
void writePartition(const DiskChoice& disk, const PathArgument& file);

// -ab: adds the raw loader image `loader` as boot loader (see loader_build.h).
void addBootLoader(const DiskChoice& disk, const PathArgument& loader);

}  // namespace ipodpatcher
