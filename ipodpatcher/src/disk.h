// A disk as the partition tool sees it: a block device or a disk image file,
// its size and its sector size, read and written at byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ipodpatcher {

class Disk {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens `path`, named `name` in messages. A block device keeps its own
    // sector size (a different `sectorSize` is refused); a disk image file
    // has 512-byte sectors unless `sectorSize` says otherwise.
    Disk(const std::string& path, const std::string& name, Access access,
         std::optional<unsigned> sectorSize);
    ~Disk();
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

    const std::string& name() const { return name_; }
    uint64_t size() const { return size_; }
    unsigned sectorSize() const { return sectorSize_; }
    int descriptor() const { return fd_; }

    // Each reads or writes exactly `length` bytes or throws a Failure.
    void read(uint64_t offset, void* buffer, size_t length) const;
    void write(uint64_t offset, const void* buffer, size_t length);
    // Puts what was written on the medium.
    void sync();
    // Forgets cached bytes of a range, so that reading them again asks the
    // medium, and starts reading the range ahead in large requests.
    void forgetCached(uint64_t offset, uint64_t length);

private:
    std::string name_;
    int fd_ = -1;
    uint64_t size_ = 0;
    unsigned sectorSize_ = 512;
};

// Reads or writes exactly `length` bytes at `offset` of a file descriptor;
// false with errno set on failure (a short read sets EIO).
bool readFully(int fd, uint64_t offset, void* buffer, size_t length);
bool writeFully(int fd, uint64_t offset, const void* buffer, size_t length);

}  // namespace ipodpatcher
