// The new content of a firmware partition with a boot loader added, built by
// the firmware tool's own code: exactly what `tarnwick -g GEN -o new -i V
// LOADER` builds, V being the partition's image 0. GEN follows the
// partition: format version 2 builds for the first generations, version 3
// for the later ones, as the video build when the directory holds a
// resource image (which the build then keeps). A partition that already
// holds a loader build keeps the images its loader chains and the master's
// version; only the loader is replaced.
#pragma once

#include <string>

#include "firmware_partition.h"

namespace ipodpatcher {

struct FirmwareHeader;

// A temporary file holding the new content. Throws a Failure when the
// partition cannot be read that way or the loader file is not a raw loader.
FilePtr buildWithLoader(const FirmwarePartition& partition, const FirmwareHeader& header,
                        const std::string& loaderPath, const std::string& loaderName);

}  // namespace ipodpatcher
