/*
 * Confines every read and write to the partition's byte range, translating partition offsets into
 * disk offsets. Each write goes through the fault hooks, so tests can fail it, lose it or stop at
 * it. openStream exposes the partition as a read-only stdio stream through fopencookie, with a
 * heap cursor that the stream frees on close. writeVerified copies a file in 1 MiB blocks and
 * syncs the disk, then reads the file and the partition again and compares them block by block.
 */
#include "firmware_partition.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "disk.h"
#include "fault_hook.h"
#include "failure.h"
#include "firmware_header.h"

namespace ipodpatcher {

namespace {

constexpr size_t kBlockSize = 1 << 20;

// The state of a stream opened with openStream().
struct StreamCursor {
    const FirmwarePartition* partition;
    uint64_t position = 0;
};

// Reads stop at the partition's end and return 0 there, which stdio takes as end of file. A
// Failure becomes EIO and -1, so the stream's user sees an ordinary read error.
ssize_t readStream(void* cookie, char* buffer, size_t size) {
    auto* cursor = static_cast<StreamCursor*>(cookie);
    const uint64_t end = cursor->partition->size();
    if (cursor->position >= end) return 0;
    const size_t length = size_t(std::min<uint64_t>(size, end - cursor->position));
    try {
        cursor->partition->read(cursor->position, buffer, length);
    } catch (const Failure&) {
        errno = EIO;
        return -1;
    }
    cursor->position += length;
    return ssize_t(length);
}

int seekStream(void* cookie, off64_t* offset, int whence) {
    auto* cursor = static_cast<StreamCursor*>(cookie);
    const int64_t origin = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? int64_t(cursor->position)
                                                : int64_t(cursor->partition->size());
    // A resulting position before 0 is refused with EINVAL, e.g. -10 from SEEK_CUR at position 4.
    // A position past the end is allowed, and reads from there return 0.
    if (*offset < -origin) {
        errno = EINVAL;
        return -1;
    }
    cursor->position = uint64_t(origin + *offset);
    *offset = off64_t(cursor->position);
    return 0;
}

int closeStream(void* cookie) {
    // Once fopencookie succeeds the stream owns the cursor, so closing it through FilePtr frees
    // the cursor.
    delete static_cast<StreamCursor*>(cookie);
    return 0;
}

}  // namespace

std::string FirmwarePartition::name() const { return "the firmware partition of " + disk_.name(); }

void FirmwarePartition::checkInside(uint64_t offset, uint64_t length) const {
    if (!liesInside(offset, length, range_.size))
        throw Failure("refused to go outside " + name() + " (" + std::to_string(length) +
                      " bytes at " + std::to_string(offset) + " of " +
                      std::to_string(range_.size) + ")");
}

void FirmwarePartition::read(uint64_t offset, void* buffer, size_t length) const {
    checkInside(offset, length);
    if (fault_hook::readFails(length)) throw Failure("reading " + disk_.name() + " failed: injected fault");
    disk_.read(range_.offset + offset, buffer, length);
}

// The write guard: every byte the tool writes to a disk passes here.
void FirmwarePartition::write(uint64_t offset, const void* buffer, size_t length) {
    checkInside(offset, length);
    // The bounds check comes first, so a refused range never advances the step or byte counts.
    fault_hook::step();
    const fault_hook::WriteOutcome outcome = fault_hook::beforeWrite(length);
    if (outcome.fault == fault_hook::WriteFault::Lost) return;
    if (outcome.fault != fault_hook::WriteFault::None) {
        // Only the bytes before the fault point are written; errno is then set so that systemError
        // gives the text of the simulated failure.
        disk_.write(range_.offset + offset, buffer, outcome.bytesBefore);
        errno = outcome.fault == fault_hook::WriteFault::DiskFull ? ENOSPC : EIO;
        throw Failure("writing " + disk_.name() + " failed: " + systemError());
    }
    disk_.write(range_.offset + offset, buffer, length);
}

void FirmwarePartition::adviseSequential() const { disk_.adviseSequential(range_.offset, range_.size); }

FilePtr FirmwarePartition::openStream() const {
    cookie_io_functions_t functions{readStream, nullptr, seekStream, closeStream};
    // The cursor points to this partition, so the stream must be closed before the partition goes
    // away.
    auto* cursor = new StreamCursor{this};
    FILE* stream = fopencookie(cursor, "rb", functions);
    if (!stream) {
        delete cursor;
        throw Failure("cannot read " + name() + ": " + systemError());
    }
    return FilePtr(stream);
}

void FirmwarePartition::writeVerified(int source, uint64_t length, const std::string& sourceName) {
    // A file longer than the partition is refused before any byte is written.
    if (length > range_.size)
        throw Failure(sourceName + " (" + std::to_string(length) + " bytes) does not fit " +
                      name() + " (" + std::to_string(range_.size) + " bytes)");
    std::vector<unsigned char> block(kBlockSize);
    for (uint64_t done = 0; done < length;) {
        // Example: 2.5 MiB is written as 1 MiB, 1 MiB and 0.5 MiB, each chunk at the same offset
        // in the file and in the partition.
        const size_t chunk = size_t(std::min<uint64_t>(kBlockSize, length - done));
        if (!readFully(source, done, block.data(), chunk))
            throw Failure("reading " + sourceName + " failed: " + systemError());
        write(done, block.data(), chunk);
        done += chunk;
    }
    disk_.sync();
    // A stop step after the sync lets a test stop the process with the data on the medium but not
    // yet checked.
    fault_hook::step();

    std::vector<unsigned char> written(kBlockSize);
    for (uint64_t done = 0; done < length;) {
        const size_t chunk = size_t(std::min<uint64_t>(kBlockSize, length - done));
        // The source is read again rather than kept, so memory stays at two blocks. The partition
        // read goes through read(), where an injected read fault can also fire.
        if (!readFully(source, done, written.data(), chunk))
            throw Failure("reading " + sourceName + " failed: " + systemError());
        read(done, block.data(), chunk);
        if (std::memcmp(block.data(), written.data(), chunk) != 0)
            throw Failure("what was written to " + name() + " reads back differently (within " +
                          std::to_string(chunk) + " bytes at " + std::to_string(done) + ")");
        done += chunk;
    }
}

}  // namespace ipodpatcher
