/*
 * Attaches a disk image file to a free Linux loop device with a chosen logical sector size, so
 * that tests can treat the image as a real block device. The constructor runs `losetup --find
 * --show` and keeps the device path it prints. If `losetup` fails, the path stays empty and the
 * destructor leaves nothing to detach. `read` and `write` move the device's whole content at
 * offset 0 with single `pread`/`pwrite` calls, and they throw on any short transfer. The device
 * stays attached for the object's lifetime.
 */
#include "loop_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Runs a shell command and returns its standard output with trailing newlines and spaces stripped,
// or an empty string if the pipe cannot be opened or the command exits nonzero; callers treat
// empty as failure.
std::string commandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[256];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    if (::pclose(pipe) != 0) return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace

// Single quotes keep an image path with spaces as one shell word, and stderr is discarded so a
// failure shows only as an empty path.
LoopDevice::LoopDevice(const std::string& image, unsigned sectorSize)
    : path_(commandOutput("losetup --find --show --sector-size " + std::to_string(sectorSize) +
                          " '" + image + "' 2>/dev/null")) {}

LoopDevice::~LoopDevice() {
    // An empty path means the attach failed, so there is nothing to detach; a failed detach is
    // only reported, since a destructor must not throw.
    if (!path_.empty() && std::system(("losetup -d " + path_).c_str()) != 0)
        std::fprintf(stderr, "could not detach %s\n", path_.c_str());
}

Bytes LoopDevice::read() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path_);
    uint64_t size = 0;
    ::ioctl(fd, BLKGETSIZE64, &size);
    Bytes bytes(size);
    // Only a single read that returns every byte counts as complete; a partial read is treated
    // like an error.
    const bool complete = ::pread(fd, bytes.data(), size, 0) == ssize_t(size);
    ::close(fd);
    if (!complete) throw std::runtime_error("cannot read " + path_);
    return bytes;
}

void LoopDevice::write(const Bytes& bytes) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path_);
    // The write counts as complete only if every byte went out and `fsync` succeeded.
    const bool complete = ::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) &&
                          ::fsync(fd) == 0;
    ::ioctl(fd, BLKFLSBUF, 0);
    ::close(fd);
    if (!complete) throw std::runtime_error("cannot write " + path_);
}
