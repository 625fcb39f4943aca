// The things the partition tool does to an iPod's firmware partition.
#pragma once

#include "disk_locator.h"

namespace ipodpatcher {

// -r: reads the whole firmware partition into `file`, block by block, so the
// file grows as it is read. A failed read removes the partial file.
void readPartition(const DiskChoice& disk, const PathArgument& file);

// -w: writes `file`, which must be an iPod firmware that fits, at the start
// of the firmware partition, which must hold a firmware now; the partition's
// bytes behind it stay as they are.
void writePartition(const DiskChoice& disk, const PathArgument& file);

// -ab: adds the raw loader image `loader` as boot loader (see loader_build.h).
void addBootLoader(const DiskChoice& disk, const PathArgument& loader);

}  // namespace ipodpatcher
