// What sysfs and the mount table tell about a whole-disk block device.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ipodpatcher {

// How a disk is named to the user: a block device's vendor and model
// ("Apple iPod"), else `known` (the management service's caption), else the
// image behind a loop device. None for anything else.
std::optional<std::string> deviceCaption(const std::string& path,
                                         const std::optional<std::string>& known = std::nullopt);

// Whether the first partition of the whole disk `disk` is mounted anywhere
// this process can see.
bool firstPartitionMounted(dev_t disk);

// The same, for the disk's folder in sysfs and a mount table in the format
// of /proc/self/mountinfo.
bool firstPartitionMounted(const std::string& sysfsDisk, const std::string& mountTable);

}  // namespace ipodpatcher
