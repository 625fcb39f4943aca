/*
 * Carries out the three partition operations: copying the firmware partition out to a file,
 * writing a checked firmware file onto it, and adding a boot loader built from what the partition
 * holds now. Reading opens the disk read-only, streams the partition through a 1 MiB buffer and
 * deletes the output file when anything fails. Both writes go through a WriteSession, which locks
 * the disk and locates the firmware when it is constructed. A firmware file is checked before the
 * session is opened, while the loader build needs the session's partition and header first.
 */
#include "operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "disk.h"
#include "failure.h"
#include "firmware_header.h"
#include "firmware_partition.h"
#include "loader_build.h"
#include "firmware_location.h"
#include "protected_write.h"
#include "stream_ops.h"

namespace ipodpatcher {

namespace {

// The copy buffer size: a 2,500,000-byte partition is copied as two 1,048,576-byte chunks and one
// of 402,848.
constexpr size_t kBlockSize = 1 << 20;

// A file descriptor closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A descriptor of -1 from a failed open, or one already given up by close(), is not closed
    // again.
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting a failure (a delayed write error shows here).
    bool close() {
        // fd_ is cleared before ::close so that the destructor never closes the number a second
        // time, even when this close reports an error.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Refuses to truncate the disk itself when it is named as the output file.
void refuseDiskAsOutput(const Disk& disk, const PathArgument& file) {
    // Matching device and inode numbers mean the output path names the disk itself. When stat
    // fails, for example because the file does not exist yet, it cannot be the disk, so nothing is
    // refused. This must run before the O_TRUNC open in readPartition.
    struct stat diskInfo {}, fileInfo {};
    if (::fstat(disk.descriptor(), &diskInfo) == 0 && ::stat(file.host.c_str(), &fileInfo) == 0 &&
        diskInfo.st_dev == fileInfo.st_dev && diskInfo.st_ino == fileInfo.st_ino)
        throw Failure(file.given + " is the disk itself; choose another file to read into");
}

// Each chunk is read from partition offset `done` and written at the same offset of `out`, so the
// file mirrors the partition byte for byte. The final fsync makes delayed write errors show up
// here rather than pass as success.
void copyPartitionTo(const FirmwarePartition& partition, int out, const std::string& file) {
    std::vector<unsigned char> block(kBlockSize);
    for (uint64_t done = 0; done < partition.size();) {
        // Takes the rest of the partition when less than a block is left; the cast is safe because
        // the value never exceeds kBlockSize.
        const size_t chunk = size_t(std::min<uint64_t>(kBlockSize, partition.size() - done));
        partition.read(done, block.data(), chunk);
        if (!writeFully(out, done, block.data(), chunk))
            throw Failure("writing " + file + " failed: " + systemError());
        done += chunk;
    }
    if (::fsync(out) != 0) throw Failure("writing " + file + " failed: " + systemError());
}

}  // namespace

void readPartition(const DiskChoice& choice, const PathArgument& file) {
    Disk disk(choice.path.host, choice.path.given, Disk::Access::ReadOnly, choice.caption);
    disk.lock(Disk::Access::ReadOnly);
    const FirmwareLocation location = locateFirmware(disk, choice.sectorSize, choice.sectorSizeSource);
    // The partition range comes from the located firmware, so reading refuses a disk whose
    // partition table or firmware does not check out.
    const FirmwarePartition partition(disk, location.range);
    refuseDiskAsOutput(disk, file);

    // O_TRUNC empties an existing file; the 0666 mode is still narrowed by the process umask.
    FileDescriptor out(::open(file.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0) throw Failure("cannot create " + file.given + ": " + systemError());
    partition.adviseSequential();
    // Any Failure from copying or from the final close removes the partial output before it is
    // rethrown, so no half-written file is left behind.
    try {
        copyPartitionTo(partition, out.get(), file.given);
        if (!out.close()) throw Failure("writing " + file.given + " failed: " + systemError());
    } catch (const Failure&) {
        ::unlink(file.host.c_str());
        throw;
    }
}

void writePartition(const DiskChoice& choice, const PathArgument& file) {
    FileDescriptor in(::open(file.host.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) throw Failure("cannot open " + file.given + ": " + systemError());
    struct stat info {};
    // Only a regular file is accepted, since its st_size is used as the length to write.
    if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw Failure(file.given + " is not a file");
    const uint64_t size = uint64_t(info.st_size);
    std::vector<unsigned char> head(kFirmwareHeadSize);
    // A file shorter than the header leaves the buffer zeroed. Its real size is still passed on,
    // so readFirmwareHeader can judge it as too short.
    if (size >= head.size() && !readFully(in.get(), 0, head.data(), head.size()))
        throw Failure("reading " + file.given + " failed: " + systemError());
    readFirmwareHeader(head.data(), size, file.given);

    // The session is opened only after the file has passed the header check, so a bad file never
    // locks the disk or leaves a backup.
    WriteSession session(choice);
    session.write(in.get(), size, file.given);
}

void addBootLoader(const DiskChoice& choice, const PathArgument& loader) {
    // The session comes first: the loader is built from the partition and header that the locked
    // session has already located.
    WriteSession session(choice);
    const FilePtr built = buildWithLoader(session.partition(), session.header(), loader.host, loader.given);
    // The length of the built temporary file is what gets written; an empty result means it could
    // not be measured.
    const auto length = tarnwick::fileLength(built.get());
    if (!length) throw Failure("cannot read the new firmware back");
    session.write(fileno(built.get()), *length, "the new firmware");
}

}  // namespace ipodpatcher
