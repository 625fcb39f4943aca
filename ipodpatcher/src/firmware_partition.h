// The firmware partition of a disk: the only place the partition tool ever
// writes. Every access is checked against the partition's bounds here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "partition_table.h"

namespace ipodpatcher {

class Disk;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

class FirmwarePartition {
public:
    FirmwarePartition(Disk& disk, PartitionRange range) : disk_(disk), range_(range) {}

    uint64_t size() const { return range_.size; }
    // Names the partition in messages.
    std::string name() const;

    // Offsets count from the start of the partition; a range that does not
    // lie inside it throws a Failure before the disk is touched. write() is
    // the write guard: no byte reaches a disk any other way.
    void read(uint64_t offset, void* buffer, size_t length) const;
    void write(uint64_t offset, const void* buffer, size_t length);

    // Asks the kernel to read the partition ahead in large requests.
    void adviseSequential() const;

    // A read-only stream over the partition's bytes, for the firmware code
    // that works on streams.
    FilePtr openStream() const;

    // Copies the first `length` bytes of the file `source` to the start of
    // the partition, puts them on the medium, reads them back from the
    // device and compares.
    // Refuses a file longer than the partition before writing anything.
    void writeVerified(int source, uint64_t length, const std::string& sourceName);

private:
    void checkInside(uint64_t offset, uint64_t length) const;

    Disk& disk_;
    PartitionRange range_;
};

}  // namespace ipodpatcher
