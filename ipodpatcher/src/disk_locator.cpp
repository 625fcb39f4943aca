/*
 * Turns a disk path argument, a drive number or nothing at all into a DiskChoice by joining what
 * the management service reports for each Win32_DiskDrive with the host path of its physical
 * drive. Drive names are parsed back to their number, so a service record can be matched to a
 * physical drive path either by number or by asking the filesystem whether two paths are the same
 * file. The automatic search opens each candidate read-only and keeps the first whose partition
 * table and firmware can be located. A permission failure stops the search instead of skipping
 * that disk.
 */
#include "disk_locator.h"

#include <filesystem>

#include "block_device.h"
#include "disk.h"
#include "failure.h"
#include "firmware_location.h"
#include "platform/management/management.h"
#include "platform/tool_paths.h"

namespace ipodpatcher {

namespace {

constexpr const char kDrivePrefix[] = "\\\\.\\PHYSICALDRIVE";
constexpr const char kServiceSource[] = "the management service";

// Reads the number after the physical-drive prefix, e.g. "\\.\PHYSICALDRIVE12" gives 12. A name
// that is only the prefix, starts otherwise, or holds any non-digit after the prefix gives
// nothing. Refusing a further digit once the number passes 9999 keeps it below 100000, so the int
// cannot overflow.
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

// Only the two sector sizes that locateFirmware tries are taken from the service's text. Any other
// or missing value leaves the size unknown, so it is decided when the disk is opened.
std::optional<unsigned> sectorSizeOf(const corvina::management::Instance& drive) {
    const auto text = drive.value("BytesPerSector");
    if (text == "512") return 512;
    if (text == "2048") return 2048;
    return std::nullopt;
}

// The physical drive path serves both as the given and the host path, and the sector size is
// credited to the service in messages.
DiskChoice choiceOf(const corvina::management::Instance& drive, const std::string& path) {
    DiskChoice choice;
    choice.path = {path, path};
    choice.sectorSize = sectorSizeOf(drive);
    choice.sectorSizeSource = kServiceSource;
    choice.caption = deviceCaption(path, drive.caption());
    choice.serial = drive.value("SerialNumber");
    return choice;
}

// Opening the disk read-only and locating its firmware is the test. Any Failure means this is not
// an iPod, except permission denied, which is rethrown so that firstIpodDisk reports it instead of
// moving on.
bool hasIpodPartitionTable(const DiskChoice& choice) {
    try {
        Disk disk(choice.path.host, choice.path.given, Disk::Access::ReadOnly, choice.caption);
        locateFirmware(disk, choice.sectorSize, choice.sectorSizeSource);
        return true;
    } catch (const Failure& failure) {
        if (failure.status == kPermissionDenied) throw;
        return false;
    }
}

// Errors such as a missing path are kept in `error` and count as not the same file, so a failed
// comparison only skips that drive.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

// An inherited descriptor passes through unchanged. An empty result from the platform's path
// mapping means the argument leads nowhere.
std::string hostPath(const std::string& argument) {
    if (inheritedDescriptor(argument)) return argument;
    const std::string path = corvina::platform::toolHostPath(argument);
    if (path.empty())
        throw Failure("cannot find " + argument + " (its drive is not mapped or a name is not allowed)");
    return path;
}

DiskChoice diskOfPath(const std::string& argument, std::optional<unsigned> sectorSize,
                      const std::optional<std::string>& serial) {
    DiskChoice choice;
    choice.path = {argument, hostPath(argument)};
    choice.sectorSize = sectorSize;
    choice.serial = serial;
    // An inherited descriptor has no device caption or service record to look up, so it keeps only
    // what the command line gave.
    if (inheritedDescriptor(argument)) return choice;
    choice.caption = deviceCaption(choice.path.host);
    if (!choice.serial) {
        // Without a serial from the command line, each service drive's physical path is compared
        // with the argument's host path. The first one that is the same file gives the serial; if
        // none matches, the serial stays unset.
        for (const auto& drive : corvina::management::instancesOf("Win32_DiskDrive")) {
            const auto number = driveNumber(drive.value("Name").value_or(""));
            const auto path = number ? corvina::management::physicalDriveHostPath(*number) : std::nullopt;
            if (path && sameFile(*path, choice.path.host)) {
                choice.serial = drive.value("SerialNumber");
                break;
            }
        }
    }
    return choice;
}

DiskChoice diskOfNumber(int number) {
    const auto path = corvina::management::physicalDriveHostPath(number);
    if (!path) throw Failure("there is no disk " + std::string(kDrivePrefix) + std::to_string(number));
    // A drive the service does not list is still usable, but it gets only its path and device
    // caption; its sector size and serial stay unset.
    for (const auto& drive : corvina::management::instancesOf("Win32_DiskDrive"))
        if (driveNumber(drive.value("Name").value_or("")) == number) return choiceOf(drive, *path);
    DiskChoice choice;
    choice.path = {*path, *path};
    choice.caption = deviceCaption(*path);
    return choice;
}

DiskChoice firstIpodDisk() {
    for (const auto& drive : corvina::management::instancesOf("Win32_DiskDrive")) {
        const auto caption = drive.caption();
        const auto number = driveNumber(drive.value("Name").value_or(""));
        // Drives without an "iPod" caption or without a parsable drive name are skipped before
        // anything is opened.
        if (!caption || caption->find("iPod") == std::string::npos || !number) continue;
        const auto path = corvina::management::physicalDriveHostPath(*number);
        if (!path) continue;
        DiskChoice choice = choiceOf(drive, *path);
        if (hasIpodPartitionTable(choice)) return choice;
    }
    throw Failure("no iPod found; give its disk number or --disk");
}

}  // namespace ipodpatcher
