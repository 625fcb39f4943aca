#include "disk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure.h"

namespace ipodpatcher {

std::string systemError() { return std::strerror(errno); }

bool readFully(int fd, uint64_t offset, void* buffer, size_t length) {
    auto* at = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t got = ::pread(fd, at, length, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;
            return false;
        }
        at += got;
        offset += uint64_t(got);
        length -= size_t(got);
    }
    return true;
}

bool writeFully(int fd, uint64_t offset, const void* buffer, size_t length) {
    const auto* at = static_cast<const unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t put = ::pwrite(fd, at, length, off_t(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        at += put;
        offset += uint64_t(put);
        length -= size_t(put);
    }
    return true;
}

Disk::Disk(const std::string& path, const std::string& name, Access access,
           std::optional<unsigned> sectorSize)
    : name_(name) {
    fd_ = ::open(path.c_str(), (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0) throw Failure("cannot open " + name + ": " + systemError());
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const std::string error = systemError();
        ::close(fd_);
        throw Failure("cannot examine " + name + ": " + error);
    }
    if (S_ISBLK(info.st_mode)) {
        int logical = 0;
        if (::ioctl(fd_, BLKGETSIZE64, &size_) != 0 || ::ioctl(fd_, BLKSSZGET, &logical) != 0) {
            const std::string error = systemError();
            ::close(fd_);
            throw Failure("cannot ask " + name + " for its size: " + error);
        }
        sectorSize_ = unsigned(logical);
        if (sectorSize && *sectorSize != sectorSize_) {
            ::close(fd_);
            throw Failure(name + " has " + std::to_string(sectorSize_) +
                          "-byte sectors, not " + std::to_string(*sectorSize));
        }
    } else if (S_ISREG(info.st_mode)) {
        size_ = uint64_t(info.st_size);
        sectorSize_ = sectorSize.value_or(512);
    } else {
        ::close(fd_);
        throw Failure(name + " is neither a block device nor a disk image file");
    }
}

Disk::~Disk() { ::close(fd_); }

void Disk::read(uint64_t offset, void* buffer, size_t length) const {
    if (!readFully(fd_, offset, buffer, length))
        throw Failure("reading " + name_ + " failed: " + systemError());
}

void Disk::write(uint64_t offset, const void* buffer, size_t length) {
    if (!writeFully(fd_, offset, buffer, length))
        throw Failure("writing " + name_ + " failed: " + systemError());
}

void Disk::sync() {
    if (::fsync(fd_) != 0) throw Failure("flushing " + name_ + " failed: " + systemError());
}

void Disk::forgetCached(uint64_t offset, uint64_t length) {
    // Advice only: pages the kernel keeps are read back from the cache.
    ::posix_fadvise(fd_, off_t(offset), off_t(length), POSIX_FADV_DONTNEED);
    ::posix_fadvise(fd_, off_t(offset), off_t(length), POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(fd_, off_t(offset), off_t(length), POSIX_FADV_WILLNEED);
}

}  // namespace ipodpatcher
