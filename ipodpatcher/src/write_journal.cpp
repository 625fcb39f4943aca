/*
 * Keeps one small text journal per interrupted write in the backup folder, and finds it again for
 * a disk. A journal is written to a .partial file, synced and renamed, so it exists whole or not
 * at all. Finding one scans every .journal file in name order and parses each, failing on any
 * damaged one. A journal matches the disk either by the same serial-based key or by a fingerprint
 * recomputed with the journal's own sector size. The fingerprint chains FNV-1a over the disk size,
 * the MBR and the music partition's volume serial bytes.
 */
#include "write_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "backup_store.h"
#include "disk.h"
#include "failure.h"

namespace ipodpatcher {

namespace fs = std::filesystem;

namespace {

constexpr const char kJournalSuffix[] = ".journal";

fs::path journalPath(const std::string& key) { return backupFolder() / (key + kJournalSuffix); }

// One FNV-1a pass: each byte is XORed in, then multiplied by the prime, wrapping modulo 2^64.
// Passing the previous hash in lets several pieces be hashed as one stream.
uint64_t fnv1a(uint64_t hash, const unsigned char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

Journal readJournalFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw Failure("cannot read the journal " + path.string() + ": " + systemError());
    Journal journal;
    std::string word;
    // The five "word value" pairs must come in this fixed order; a wrong word or an unparsable
    // value marks the journal incomplete.
    bool complete = static_cast<bool>(in >> word >> journal.backupName) && word == "backup";
    complete = complete && (in >> word >> journal.offset) && word == "offset";
    complete = complete && (in >> word >> journal.size) && word == "size";
    complete = complete && (in >> word >> journal.sectorSize) && word == "sector-size";
    complete = complete && (in >> word >> journal.fingerprint) && word == "disk";
    // The backup is a plain name in the backup folder, nothing else.
    if (!complete || journal.backupName.find('/') != std::string::npos ||
        journal.backupName.empty() || journal.backupName[0] == '.' ||
        (journal.sectorSize != 512 && journal.sectorSize != 2048))
        throw Failure("the journal " + path.string() + " is damaged; move it away to write again");
    return journal;
}

}  // namespace

std::string diskFingerprint(const Disk& disk, unsigned sectorSize) {
    // Starts from the FNV-1a offset basis; the disk size goes in first as eight little-endian
    // bytes.
    uint64_t hash = 0xCBF29CE484222325ull;
    const uint64_t size = disk.size();
    unsigned char sizeBytes[8];
    for (int i = 0; i < 8; ++i) sizeBytes[i] = static_cast<unsigned char>(size >> (8 * i));
    hash = fnv1a(hash, sizeBytes, sizeof sizeBytes);
    if (size >= 512) {
        unsigned char mbr[512];
        disk.read(0, mbr, sizeof mbr);
        hash = fnv1a(hash, mbr, sizeof mbr);
        // The volume serial number in the music partition's boot sector (at
        // 0x27 for FAT16, 0x43 for FAT32): set when it was formatted, kept
        // while files come and go.
        const unsigned char* first = mbr + 446 + 16 + 8;
        const uint64_t start = (uint64_t(first[0]) | uint64_t(first[1]) << 8 |
                                uint64_t(first[2]) << 16 | uint64_t(first[3]) << 24) * sectorSize;
        for (const uint64_t at : {start + 0x27, start + 0x43}) {
            unsigned char serial[4];
            // Offsets past the end of the disk are skipped. The 0x43 offset is the larger one, so
            // stopping there loses nothing.
            if (at + sizeof serial > size) break;
            disk.read(at, serial, sizeof serial);
            hash = fnv1a(hash, serial, sizeof serial);
        }
    }
    char text[17];
    // Sixteen zero-padded lowercase hex digits; the 17th byte holds the terminator.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void writeJournal(const std::string& key, const Journal& journal) {
    const fs::path path = journalPath(key);
    const fs::path unfinished = path.string() + ".partial";
    std::ostringstream text;
    text << "backup " << journal.backupName << "\noffset " << journal.offset << "\nsize "
         << journal.size << "\nsector-size " << journal.sectorSize << "\ndisk "
         << journal.fingerprint << "\n";
    const std::string bytes = text.str();
    const int fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The error text is captured right after writing and syncing, before close can overwrite
    // errno.
    bool written = fd >= 0 && writeFully(fd, 0, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const std::string error = systemError();
    if (fd >= 0 && ::close(fd) != 0) written = false;
    // On failure the .partial file is removed and the final name is never touched. The folder is
    // synced after the rename so the new entry itself survives a crash.
    if (!written || ::rename(unfinished.c_str(), path.c_str()) != 0) {
        ::unlink(unfinished.c_str());
        throw Failure("cannot write the journal " + path.string() + ": " + error);
    }
    syncFolder(path.parent_path());
}

std::optional<PendingWrite> pendingWrite(const Disk& disk, const std::string& key) {
    const fs::path folder = backupFolder();
    std::vector<fs::path> journals;
    std::error_code error;
    // With an error_code, a missing or unreadable folder yields no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // sizeof counts the terminator, so the suffix is 8 characters; a file named just
        // ".journal" is not taken.
        const size_t suffix = sizeof kJournalSuffix - 1;
        if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kJournalSuffix) == 0)
            journals.push_back(entry.path());
    }
    // Sorting makes the first match the same on every run, whatever order the directory lists its
    // entries in.
    std::sort(journals.begin(), journals.end());
    for (const fs::path& path : journals) {
        const Journal journal = readJournalFile(path);
        // A stem match counts only for serial-based keys. A key built from a device number can
        // name another disk later, so it must match by fingerprint.
        const bool sameIpod = path.stem() == key && key.rfind(kSerialKeyPrefix, 0) == 0;
        if (sameIpod || journal.fingerprint == diskFingerprint(disk, journal.sectorSize))
            return PendingWrite{path.stem().string(), journal};
    }
    return std::nullopt;
}

void removeJournal(const std::string& key) {
    const fs::path path = journalPath(key);
    // A missing journal is not an error, so removing twice is harmless; the folder sync makes the
    // removal durable.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Failure("cannot remove the journal " + path.string() + ": " + systemError());
    syncFolder(path.parent_path());
}

}  // namespace ipodpatcher
