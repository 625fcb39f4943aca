// The journal of a write in progress: written and synced before the first
// byte goes to the disk, removed after the new content has been read back.
// A journal left behind marks an interrupted write, which --recover undoes
// from the backup it names. One journal a disk, KEY.journal in the backup
// folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ipodpatcher {

struct Journal {
    std::string backupName;   // a file name in the backup folder
    uint64_t offset = 0;      // the firmware partition in bytes
    uint64_t size = 0;
    unsigned sectorSize = 512;
};

void writeJournal(const std::string& key, const Journal& journal);
// The pending journal of the disk `key`; throws a Failure when it is damaged.
std::optional<Journal> readJournal(const std::string& key);
void removeJournal(const std::string& key);

}  // namespace ipodpatcher
