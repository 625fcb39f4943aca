// A disk as the partition tool sees it: a block device or a disk image file,
// its size, read at byte offsets and written only through the firmware
// partition's guard.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ipodpatcher {

class FirmwarePartition;

class Disk {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens `path`, named `name` in messages; "/dev/fd/N" uses the inherited
    // descriptor N as it is (never reopened). Lacking permission throws the
    // permission message (kPermissionDenied) naming `caption` when known.
    Disk(const std::string& path, const std::string& name, Access access,
         const std::optional<std::string>& caption = std::nullopt);
    ~Disk();
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

    const std::string& name() const { return name_; }
    uint64_t size() const { return size_; }
    bool isBlockDevice() const { return blockDevice_; }
    // The logical sector size of a block device (none for an image file).
    std::optional<unsigned> deviceSectorSize() const { return deviceSectorSize_; }
    // The device number of a block device, or the file's device and inode.
    dev_t deviceNumber() const { return deviceNumber_; }
    dev_t fileSystem() const { return fileSystem_; }
    ino_t inode() const { return inode_; }
    int descriptor() const { return fd_; }

    // Takes the disk's lock for the whole run: shared for reading, exclusive
    // for writing (flock, the convention udev honours for block devices).
    // Waits a moment for a probe to end, then throws kBusy.
    void lock(Access access);

    // Reads exactly `length` bytes or throws a Failure.
    void read(uint64_t offset, void* buffer, size_t length) const;
    // Puts what was written on the medium and drops the cached copy, so that
    // reading it again asks the device.
    void sync();
    // Asks the kernel to read a range ahead in large requests.
    void adviseSequential(uint64_t offset, uint64_t length) const;

private:
    friend class FirmwarePartition;   // the one writer
    void write(uint64_t offset, const void* buffer, size_t length);

    std::string name_;
    int fd_ = -1;
    uint64_t size_ = 0;
    bool blockDevice_ = false;
    std::optional<unsigned> deviceSectorSize_;
    dev_t deviceNumber_ = 0;
    dev_t fileSystem_ = 0;
    ino_t inode_ = 0;
};

// Reads or writes exactly `length` bytes at `offset` of a file descriptor;
// false with errno set on failure (a short read sets EIO).
bool readFully(int fd, uint64_t offset, void* buffer, size_t length);
bool writeFully(int fd, uint64_t offset, const void* buffer, size_t length);

// The descriptor N of "/dev/fd/N", if `path` names one that way.
std::optional<int> inheritedDescriptor(const std::string& path);

// The message for a disk the user may not open, and the ways out.
std::string permissionDeniedText(const std::string& name, const std::optional<std::string>& caption);

}  // namespace ipodpatcher
