/*
 * Opens a disk path or an inherited descriptor, records the disk's size and identity, and reads or
 * writes exact byte ranges of it. The constructor accepts a block device, sized by ioctl with its
 * logical sector size, or a regular image file, sized by fstat, and refuses anything else. After
 * construction lock takes a flock, read and write go through readFully and writeFully, and sync
 * flushes and drops cached pages so a following read reaches the device. Only FirmwarePartition
 * may call write; the descriptor is closed on the constructor's failure paths or in the
 * destructor.
 */
#include "disk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "failure.h"

namespace ipodpatcher {

std::string systemError() { return std::strerror(errno); }

// Retries after EINTR and keeps going after short reads: a 4096-byte read answered with 1024 then
// 3072 bytes succeeds. A zero return, the end of the file, fails with errno set to EIO.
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

// Same loop as readFully, with pwrite; a write of zero bytes is reported as EIO.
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

// Accepts "/dev/fd/" followed by one to six digits: "/dev/fd/5" gives 5, while "/dev/fd/" and
// "/dev/fd/5x" give none. Six digits keep the value below 1000000, within int.
std::optional<int> inheritedDescriptor(const std::string& path) {
    const std::string prefix = "/dev/fd/";
    if (path.size() <= prefix.size() || path.size() > prefix.size() + 6 ||
        path.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    int fd = 0;
    for (size_t i = prefix.size(); i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') return std::nullopt;
        fd = fd * 10 + (path[i] - '0');
    }
    return fd;
}

std::string permissionDeniedText(const std::string& name, const std::optional<std::string>& caption) {
    return "permission denied on " + name + (caption ? " (" + *caption + ")" : "") +
           "\nipodpatcher: to allow it, install the udev rule "
           "packaging/udev/70-corvina-ipod.rules to /usr/lib/udev/rules.d or "
           "/etc/udev/rules.d and attach the iPod again, or run ipodpatcher with sudo";
}

namespace {

// The inherited descriptor, checked to be open and to allow `access`, as a
// descriptor of our own (a duplicate: the caller's stays as it is).
int adoptDescriptor(int inherited, const std::string& name, Disk::Access access) {
    const int flags = ::fcntl(inherited, F_GETFL);
    if (flags < 0) throw Failure(name + " is not an open descriptor: " + systemError());
    // Read-write use requires the descriptor to have been opened O_RDWR.
    if (access == Disk::Access::ReadWrite && (flags & O_ACCMODE) != O_RDWR)
        throw Failure(name + " is not open for reading and writing");
    // The duplicate is numbered 3 or above and closes on exec; the destructor closes only this
    // duplicate.
    const int fd = ::fcntl(inherited, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) throw Failure("cannot use " + name + ": " + systemError());
    return fd;
}

}  // namespace

Disk::Disk(const std::string& path, const std::string& name, Access access,
           const std::optional<std::string>& caption)
    : name_(name) {
    if (const auto inherited = inheritedDescriptor(path)) {
        fd_ = adoptDescriptor(*inherited, name, access);
    } else {
        fd_ = ::open(path.c_str(), (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        // A missing permission gets the udev rule hint and the kPermissionDenied status; other
        // errors get the plain system message.
        if (fd_ < 0 && (errno == EACCES || errno == EPERM))
            throw Failure(permissionDeniedText(name, caption), kPermissionDenied);
        if (fd_ < 0) throw Failure("cannot open " + name + ": " + systemError());
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // errno is saved before close, which could change it.
        const std::string error = systemError();
        ::close(fd_);
        throw Failure("cannot examine " + name + ": " + error);
    }
    // The file system and inode identify an image file for diskKey.
    fileSystem_ = info.st_dev;
    inode_ = info.st_ino;
    if (S_ISBLK(info.st_mode)) {
        int logical = 0;
        // BLKGETSIZE64 stores the size in bytes straight into size_; BLKSSZGET gives the logical
        // sector size as an int.
        if (::ioctl(fd_, BLKGETSIZE64, &size_) != 0 || ::ioctl(fd_, BLKSSZGET, &logical) != 0) {
            const std::string error = systemError();
            ::close(fd_);
            throw Failure("cannot ask " + name + " for its size: " + error);
        }
        blockDevice_ = true;
        deviceSectorSize_ = unsigned(logical);
        // st_rdev is the device's own number, the one sysfs and diskKey use; st_dev is the file
        // system holding the device node.
        deviceNumber_ = info.st_rdev;
    } else if (S_ISREG(info.st_mode)) {
        size_ = uint64_t(info.st_size);
    } else {
        ::close(fd_);
        throw Failure(name + " is neither a block device nor a disk image file");
    }
}

Disk::~Disk() { ::close(fd_); }

void Disk::lock(Access access) {
    // LOCK_NB makes flock fail with EWOULDBLOCK instead of waiting, so the loop below controls the
    // waiting.
    const int operation = (access == Access::ReadWrite ? LOCK_EX : LOCK_SH) | LOCK_NB;
    // udev holds a shared lock for a moment while it probes a device.
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd_, operation) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK)
            throw Failure("cannot lock " + name_ + ": " + systemError());
        // Attempts 0 to 20 make 21 tries with 100 ms pauses between them, about two seconds before
        // the disk is called busy.
        if (attempt == 20)
            throw Failure(name_ + " is busy: another program is working on it", kBusy);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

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
    // The cached pages are clean now; dropping them makes the read-back come
    // from the device. BLKFLSBUF needs CAP_SYS_ADMIN; without it the advice
    // drops the block device's page cache as well.
    if (!blockDevice_ || ::ioctl(fd_, BLKFLSBUF, 0) != 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
}

// Both calls are hints whose results are ignored; a failure only loses the read-ahead.
void Disk::adviseSequential(uint64_t offset, uint64_t length) const {
    ::posix_fadvise(fd_, off_t(offset), off_t(length), POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(fd_, off_t(offset), off_t(length), POSIX_FADV_WILLNEED);
}

}  // namespace ipodpatcher
