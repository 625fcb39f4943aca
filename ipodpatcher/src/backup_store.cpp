/*
 * Keeps byte copies of firmware partitions in a per-user folder and trims the old ones.
 * backupFolder finds and creates the folder, and diskKey turns a serial number or a device
 * identity into the name prefix a disk's backups share. saveBackup streams the partition into a
 * ".partial" file, syncs and closes it, renames it to KEY_STAMP.bin and syncs the folder, so a
 * ".bin" name appears only once the copy is complete. pruneBackups finds a disk's files by that
 * same KEY_ prefix, deletes leftover partial files, and keeps only the newest ones by name order,
 * which the fixed-width stamp makes equal to time order.
 */
#include "backup_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "disk.h"
#include "failure.h"
#include "firmware_partition.h"

namespace ipodpatcher {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr const char kSuffix[] = ".bin";
constexpr const char kUnfinished[] = ".partial";

// Seconds come from strftime, then the microseconds are zero-padded to six digits, so every stamp
// has the same length and stamps sort as text in time order.
std::string utcStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            now.time_since_epoch()).count() % 1000000;
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[40];
    // strftime returns how many characters it wrote (15 for this format), so snprintf appends the
    // fraction right behind them in the 40-byte buffer.
    const size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%06lldZ", static_cast<long long>(micros));
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Creates each leading part of the path in turn with mode 0700; a level that already exists
// (EEXIST) is passed over, and any other error throws.
void createFolders(const fs::path& folder) {
    fs::path made;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            throw Failure("cannot create the backup folder " + folder.string() + ": " + systemError());
    }
}

}  // namespace

fs::path backupFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // Only an absolute XDG_DATA_HOME is used; an unset, empty or relative one falls back to
    // HOME/.local/share, and HOME must then be absolute too.
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            throw Failure("cannot tell where to keep backups: neither XDG_DATA_HOME nor HOME is set");
        base = fs::path(home) / ".local/share";
    }
    const fs::path folder = base / "corvina/backups";
    createFolders(folder);
    return folder;
}

std::string diskKey(const Disk& disk, const std::optional<std::string>& serial) {
    std::string key;
    if (serial) {
        for (const char c : *serial) {
            // Caps the key at 64 characters.
            if (key.size() == 64) break;
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                               (c >= '0' && c <= '9') || c == '.' || c == '-';
            // Other characters become '-', but only after a first kept character, so leading junk
            // is dropped: " AB 12/x" gives "AB-12--x".
            if (plain || !key.empty()) key += plain ? c : '-';
        }
    }
    // A key made only of dots and dashes (serial "..") is not used, so the disk falls back to its
    // device number ("disk-MAJOR-MINOR") or its image file's file system and inode.
    if (!key.empty() && key.find_first_not_of(".-") != std::string::npos) return kSerialKeyPrefix + key;
    if (disk.isBlockDevice())
        return "disk-" + std::to_string(major(disk.deviceNumber())) + "-" +
               std::to_string(minor(disk.deviceNumber()));
    return "image-" + std::to_string(disk.fileSystem()) + "-" + std::to_string(disk.inode());
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno is saved before close, which could change it.
        const std::string error = systemError();
        if (fd >= 0) ::close(fd);
        throw Failure("cannot sync the backup folder " + folder.string() + ": " + error);
    }
    ::close(fd);
}

fs::path saveBackup(const FirmwarePartition& partition, const std::string& key) {
    const fs::path folder = backupFolder();
    const fs::path path = folder / (key + "_" + utcStamp() + kSuffix);
    const fs::path unfinished = path.string() + kUnfinished;
    // O_EXCL refuses to reuse an existing partial file rather than overwrite it; the backup is
    // readable by its owner only.
    int out = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) throw Failure("cannot create the backup " + unfinished.string() + ": " + systemError());
    try {
        partition.adviseSequential();
        std::vector<unsigned char> block(kBlockSize);
        for (uint64_t done = 0; done < partition.size();) {
            const size_t chunk = size_t(std::min<uint64_t>(kBlockSize, partition.size() - done));
            partition.read(done, block.data(), chunk);
            if (!writeFully(out, done, block.data(), chunk))
                throw Failure("writing the backup " + path.string() + " failed: " + systemError());
            done += chunk;
        }
        if (::fsync(out) != 0)
            throw Failure("writing the backup " + path.string() + " failed: " + systemError());
        // out is set to -1 before close, so that if close fails the catch block does not close the
        // descriptor a second time.
        const int closing = out;
        out = -1;
        if (::close(closing) != 0)
            throw Failure("writing the backup " + path.string() + " failed: " + systemError());
    } catch (const Failure&) {
        if (out >= 0) ::close(out);
        ::unlink(unfinished.c_str());
        throw;
    }
    // The rename publishes the backup under its final name; if it fails, the partial file is
    // removed.
    if (::rename(unfinished.c_str(), path.c_str()) != 0) {
        const std::string error = systemError();
        ::unlink(unfinished.c_str());
        throw Failure("cannot name the backup " + path.string() + ": " + error);
    }
    // The folder is synced so that the new name is on the medium before the path is returned.
    syncFolder(folder);
    return path;
}

void pruneBackups(const std::string& key, size_t keep) {
    const fs::path folder = backupFolder();
    const std::string prefix = key + "_";
    std::vector<std::string> backups;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The prefix includes the "_", so key "ipod-A" does not match the backups of "ipod-AB".
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Files still ending in ".partial" are remains of unfinished saves and are deleted.
        if (endsWith(name, kUnfinished)) fs::remove(entry.path(), error);
        else if (endsWith(name, kSuffix)) backups.push_back(name);
    }
    // The time stamps sort as the names do.
    std::sort(backups.begin(), backups.end());
    // With keep 5 and 7 backups, the two oldest (i = 0, 1) are removed; writing i + keep avoids
    // unsigned underflow when fewer than keep exist. Errors are collected in error and ignored.
    for (size_t i = 0; i + keep < backups.size(); ++i) fs::remove(folder / backups[i], error);
}

}  // namespace ipodpatcher
