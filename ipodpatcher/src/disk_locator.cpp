#include "disk_locator.h"

#include <optional>

#include "disk.h"
#include "failure.h"
#include "partition_table.h"
#include "platform/management/management.h"
#include "platform/tool_paths.h"

namespace ipodpatcher {

namespace {

constexpr const char kDrivePrefix[] = "\\\\.\\PHYSICALDRIVE";

std::optional<int> driveNumber(const std::string& name) {
    const std::string prefix = kDrivePrefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    int number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 9999) return std::nullopt;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

bool hasIpodPartitionTable(const std::string& path) {
    try {
        Disk disk(path, path, Disk::Access::ReadOnly, std::nullopt);
        findFirmwarePartition(disk);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

}  // namespace

std::string hostPath(const std::string& argument) {
    const std::string path = corvina::platform::toolHostPath(argument);
    if (path.empty())
        throw Failure("cannot find " + argument + " (its drive is not mapped or a name is not allowed)");
    return path;
}

std::string diskOfNumber(int number) {
    const auto path = corvina::management::physicalDriveHostPath(number);
    if (!path) throw Failure("there is no disk " + std::string(kDrivePrefix) + std::to_string(number));
    return *path;
}

std::string firstIpodDisk() {
    for (const auto& drive : corvina::management::instancesOf("Win32_DiskDrive")) {
        const auto caption = drive.caption();
        const auto number = driveNumber(drive.value("Name").value_or(""));
        if (!caption || caption->find("iPod") == std::string::npos || !number) continue;
        const auto path = corvina::management::physicalDriveHostPath(*number);
        if (path && hasIpodPartitionTable(*path)) return *path;
    }
    throw Failure("no iPod found; give its disk number or --disk");
}

}  // namespace ipodpatcher
