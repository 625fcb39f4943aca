// The firmware partition workflows of the Bootloader page: the vendor
// operating system image, the backup of the partition, and writing an image
// back. Each runs inside its button's handler and waits in its own way.
#pragma once

#include "bootloader/bootloader_view.h"

namespace corvina::bootloader {

// "Make Apple OS Image": the partition tool (`ipodpatcher2`, with the iPod's
// disk number) reads the partition into bootpartition.bin in the chosen
// folder, `tarnwick` extracts image 0 from it into the chosen file, and the
// partition read is deleted. Refused with a message when the iPod's disk was
// not found.
void makeAppleOsImage(BootloaderView& view);

// "Make Backup of Your iPod": the partition tool reads the partition into the
// chosen file.
void makeBackupOfIpod(BootloaderView& view);

// "Write .bin to iPod": the partition tool writes the chosen file (by its
// short path) into the partition.
void writeBinToIpod(BootloaderView& view);

// The partition read of "Make Apple OS Image" is awaited until it reaches
// this size (or the tool ends); the backup until it passes it.
constexpr int64_t kPartitionReadSize = 80000000;
constexpr int64_t kPartitionBarMax = 81000000;

}  // namespace corvina::bootloader
