/*
 * Makes every write to the firmware partition undoable and resumable. A WriteSession's members are
 * built in declaration order: the disk is opened, locked and checked for a mounted firmware
 * partition, then named by a key. A leftover journal for the disk is refused, and only after that
 * is the firmware located. write() then runs fixed stages: size check, backup, journal, verified
 * write, journal removal and backup pruning. A failed write restores the backup on the spot.
 * recoverPartition undoes an interrupted write from the journal left behind. fault_hook::step
 * marks the points between stages.
 */
#include "protected_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "backup_store.h"
#include "block_device.h"
#include "failure.h"
#include "fault_hook.h"
#include "write_journal.h"

namespace ipodpatcher {

namespace fs = std::filesystem;

namespace {

// Locks a disk for writing and refuses it while its firmware partition is
// mounted.
void prepareForWriting(Disk& disk) {
    // The lock is taken before the mount check, so nothing can mount or write the disk between the
    // check and the write.
    disk.lock(Disk::Access::ReadWrite);
    if (disk.isBlockDevice() && firstPartitionMounted(disk.deviceNumber()))
        throw Failure("the firmware partition of " + disk.name() + " is mounted; unmount it first");
}

// Locks the disk for writing before anything else is looked at, and names it.
std::string lockedKey(Disk& disk, const DiskChoice& choice) {
    prepareForWriting(disk);
    return diskKey(disk, choice.serial);
}

FirmwareLocation locateUnlessPending(const Disk& disk, const DiskChoice& choice,
                                     const std::string& key) {
    // A pending journal blocks new writes, because a second write would back up a half-written
    // partition and replace the only good copy.
    if (pendingWrite(disk, key))
        throw Failure("a write to " + disk.name() + " was interrupted; run ipodpatcher --recover "
                      "on it before writing again",
                      kRecoveryPending);
    // Locating the firmware comes after the pending check, so a partition left without a valid
    // firmware by an interrupted write still gets the recovery message.
    return locateFirmware(disk, choice.sectorSize, choice.sectorSizeSource);
}

// Copies a backup onto the partition and reads it back.
void restoreBackup(FirmwarePartition& partition, const fs::path& backup) {
    const int in = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw Failure("cannot open the backup " + backup.string() + ": " + systemError());
    struct stat info {};
    try {
        // The backup must be exactly the partition's size, so a truncated backup is never written
        // over the partition.
        if (::fstat(in, &info) != 0 || uint64_t(info.st_size) != partition.size())
            throw Failure("the backup " + backup.string() + " is not as large as " + partition.name());
        // writeVerified writes the whole backup and reads it back. On any Failure, the descriptor
        // is closed before the error is rethrown.
        partition.writeVerified(in, partition.size(), "the backup " + backup.string());
    } catch (const Failure&) {
        ::close(in);
        throw;
    }
    ::close(in);
}

}  // namespace

// Initializers run in the member order of the header (disk_, key_, location_, partition_).
// Reordering those members would locate or key the disk before it is locked.
WriteSession::WriteSession(const DiskChoice& choice)
    : disk_(choice.path.host, choice.path.given, Disk::Access::ReadWrite, choice.caption),
      key_(lockedKey(disk_, choice)),
      location_(locateUnlessPending(disk_, choice, key_)),
      partition_(disk_, location_.range) {}

void WriteSession::write(int source, uint64_t length, const std::string& sourceName) {
    // Checked before any backup or journal exists, so an oversized source leaves no trace.
    if (length > partition_.size())
        throw Failure(sourceName + " (" + std::to_string(length) + " bytes) does not fit " +
                      partition_.name() + " (" + std::to_string(partition_.size()) + " bytes)");
    fault_hook::step();
    // The backup and its printed path come before the journal, and stdout is flushed, so the path
    // has already been reported if the run is killed later.
    const fs::path backup = saveBackup(partition_, key_);
    std::printf("backup: %s\n", backup.c_str());
    std::fflush(stdout);
    fault_hook::step();
    // The journal stores only the backup's file name, the partition's byte range, the sector size
    // and the disk fingerprint. It is durable before the first partition byte is written, so any
    // interruption during the write leaves a journal naming a complete backup.
    writeJournal(key_, {backup.filename().string(), location_.range.offset, location_.range.size,
                        location_.sectorSize, diskFingerprint(disk_, location_.sectorSize)});
    fault_hook::step();
    try {
        partition_.writeVerified(source, length, sourceName);
    } catch (const Failure& failure) {
        // After a successful restore, the journal is dropped and the original error is extended.
        // When the restore itself fails, the journal stays so that --recover can try again.
        try {
            restoreBackup(partition_, backup);
            removeJournal(key_);
        } catch (const Failure& again) {
            throw Failure(std::string(failure.what()) + "; restoring " + partition_.name() +
                          " from " + backup.string() + " failed too (" + again.what() +
                          "); run ipodpatcher --recover");
        }
        throw Failure(std::string(failure.what()) + "; " + partition_.name() +
                      " was restored from " + backup.string());
    }
    // The journal goes only after the new content has been read back; pruning runs last, when the
    // new backup is no longer needed for recovery.
    removeJournal(key_);
    fault_hook::step();
    pruneBackups(key_);
}

void recoverPartition(const DiskChoice& choice) {
    Disk disk(choice.path.host, choice.path.given, Disk::Access::ReadWrite, choice.caption);
    const std::string key = lockedKey(disk, choice);
    const auto pending = pendingWrite(disk, key);
    if (!pending) {
        std::printf("nothing to recover on %s\n", disk.name().c_str());
        return;
    }
    const Journal& journal = pending->journal;
    // The range is found with the journal's sector size, not the one chosen now, and it must match
    // the recorded offset and size before anything is written.
    const PartitionRange range = locatePartition(disk, journal.sectorSize);
    const fs::path backup = backupFolder() / journal.backupName;
    if (range.offset != journal.offset || range.size != journal.size)
        throw Failure("the partition table of " + disk.name() +
                      " changed since the interrupted write; its backup is " + backup.string());
    FirmwarePartition partition(disk, range);
    restoreBackup(partition, backup);
    // The journal's own key is removed, which differs from `key` when the journal was matched by
    // fingerprint.
    removeJournal(pending->key);
    std::printf("restored: %s\n", backup.c_str());
}

}  // namespace ipodpatcher
