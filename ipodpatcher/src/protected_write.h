// A write to the firmware partition that can always be undone: the disk is
// locked for the whole run, the partition is saved first, a journal marks the
// write until its read-back has matched, and a failed write or read-back puts
// the saved content back.
#pragma once

#include <cstdint>
#include <string>

#include "disk.h"
#include "disk_locator.h"
#include "firmware_location.h"
#include "firmware_partition.h"

namespace ipodpatcher {

class WriteSession {
public:
    // Opens the disk for writing and takes its lock; refuses a mounted
    // firmware partition, a disk with an interrupted write pending
    // (kRecoveryPending) and a partition that holds no firmware now.
    explicit WriteSession(const DiskChoice& choice);

    const FirmwarePartition& partition() const { return partition_; }
    const FirmwareHeader& header() const { return location_.header; }

    // Writes the first `length` bytes of the file `source` at the start of
    // the partition, after saving a backup (its path printed as
    // "backup: PATH"). Throws a Failure when the new content could not be
    // put in place, saying whether the old one was restored.
    void write(int source, uint64_t length, const std::string& sourceName);

private:
    Disk disk_;
    std::string key_;
    FirmwareLocation location_;
    FirmwarePartition partition_;
};

// --recover: puts back the backup of an interrupted write on the disk and
// verifies it; says so when there is nothing to recover.
void recoverPartition(const DiskChoice& choice);

}  // namespace ipodpatcher
