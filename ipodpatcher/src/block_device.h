// What sysfs and the mount table tell about a whole-disk block device.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ipodpatcher {

// How a disk is named to the user: a block device's vendor and model
// ("Apple iPod"), or the image behind a loop device. None for anything else.
std::optional<std::string> deviceCaption(const std::string& path);

// Whether the first partition of the whole disk `disk` is mounted anywhere
// this process can see.
bool firstPartitionMounted(dev_t disk);

}  // namespace ipodpatcher
