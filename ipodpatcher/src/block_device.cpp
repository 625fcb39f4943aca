/*
 * Reads facts about a whole-disk block device from its sysfs folder /sys/dev/block/MAJOR:MINOR and
 * from a mount table. deviceCaption takes the vendor and model, then the caller's caption, then a
 * loop device's backing file. firstPartitionMounted finds the child folder whose "partition" file
 * reads 1 and looks for its major:minor in the mount table's third field. A missing sysfs file
 * reads as empty text, so each step simply falls through to the next.
 */
#include "block_device.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ipodpatcher {

namespace fs = std::filesystem;

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    // A missing or unreadable file leaves line empty, giving "".
    std::getline(in, line);
    return trimmed(line);
}

fs::path sysfsOf(dev_t device) {
    return fs::path("/sys/dev/block") / (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
}

}  // namespace

std::optional<std::string> deviceCaption(const std::string& path,
                                         const std::optional<std::string>& known) {
    struct stat info {};
    // Anything that is not a block device, including a path stat cannot reach, just gets `known`.
    if (::stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return known;
    const fs::path sys = sysfsOf(info.st_rdev);
    // SCSI disks (USB ones too) name their vendor; virtio and PCI devices
    // give a number there instead.
    std::string vendor = firstLine(sys / "device/vendor");
    // A vendor field beginning with "0x" is a number rather than a name, so it is dropped and only
    // the model is kept.
    if (vendor.rfind("0x", 0) == 0) vendor.clear();
    // trimmed removes the joining space when the vendor or the model is empty.
    const std::string model = trimmed(vendor + " " + firstLine(sys / "device/model"));
    if (!model.empty()) return model;
    if (known) return known;
    const std::string image = firstLine(sys / "loop/backing_file");
    if (!image.empty()) return image;
    return std::nullopt;
}

bool firstPartitionMounted(dev_t disk) {
    return firstPartitionMounted(sysfsOf(disk).string(), "/proc/self/mountinfo");
}

bool firstPartitionMounted(const std::string& sysfsDisk, const std::string& mountTable) {
    std::error_code error;
    std::string partition;
    // If the folder cannot be read, the loop does not run and the result is false.
    for (const auto& entry : fs::directory_iterator(sysfsDisk, error)) {
        if (firstLine(entry.path() / "partition") == "1") {
            partition = firstLine(entry.path() / "dev");
            break;
        }
    }
    if (partition.empty()) return false;
    // Each line of mountinfo: id, parent id, major:minor, ...
    std::ifstream mounts(mountTable);
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device;
        // The third field is compared as text with the partition's "dev" file, both in MAJOR:MINOR
        // form.
        fields >> id >> parent >> device;
        if (device == partition) return true;
    }
    return false;
}

}  // namespace ipodpatcher
