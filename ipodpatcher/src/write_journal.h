// The journal of a write in progress: written and synced before the first
// byte goes to the disk, removed after the new content has been read back.
// A journal left behind marks an interrupted write, which --recover undoes
// from the backup it names. Journals lie in the backup folder as
// KEY.journal; each holds the fingerprint of its disk (size, partition
// table, the music partition's volume serial number), so that it is found
// again whichever way the disk is named, and a journal named by a device
// number is never taken for another disk's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ipodpatcher {

class Disk;

struct Journal {
    std::string backupName;   // a file name in the backup folder
    uint64_t offset = 0;      // the firmware partition in bytes
    uint64_t size = 0;
    unsigned sectorSize = 512;
    std::string fingerprint;  // of the disk, see diskFingerprint()
};

// What identifies a disk beyond its firmware partition, read with sectors of
// `sectorSize` bytes.
std::string diskFingerprint(const Disk& disk, unsigned sectorSize);

void writeJournal(const std::string& key, const Journal& journal);

// The journal of an interrupted write on `disk` (named `key`, see diskKey),
// with its own key: one of the same iPod's serial number, or one whose
// fingerprint is the disk's. Throws a Failure when a journal in the folder
// is damaged.
struct PendingWrite {
    std::string key;
    Journal journal;
};
std::optional<PendingWrite> pendingWrite(const Disk& disk, const std::string& key);

void removeJournal(const std::string& key);

}  // namespace ipodpatcher
