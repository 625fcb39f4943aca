#include "write_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "backup_store.h"
#include "disk.h"
#include "failure.h"

namespace ipodpatcher {

namespace fs = std::filesystem;

namespace {

fs::path journalPath(const std::string& key) { return backupFolder() / (key + ".journal"); }

}  // namespace

void writeJournal(const std::string& key, const Journal& journal) {
    const fs::path path = journalPath(key);
    const fs::path unfinished = path.string() + ".partial";
    std::ostringstream text;
    text << "backup " << journal.backupName << "\noffset " << journal.offset << "\nsize "
         << journal.size << "\nsector-size " << journal.sectorSize << "\n";
    const std::string bytes = text.str();
    const int fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && writeFully(fd, 0, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const std::string error = systemError();
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written || ::rename(unfinished.c_str(), path.c_str()) != 0) {
        ::unlink(unfinished.c_str());
        throw Failure("cannot write the journal " + path.string() + ": " + error);
    }
    syncFolder(path.parent_path());
}

std::optional<Journal> readJournal(const std::string& key) {
    const fs::path path = journalPath(key);
    std::ifstream in(path);
    if (!in) {
        if (errno == ENOENT) return std::nullopt;
        throw Failure("cannot read the journal " + path.string() + ": " + systemError());
    }
    Journal journal;
    std::string word;
    bool complete = static_cast<bool>(in >> word >> journal.backupName) && word == "backup";
    complete = complete && (in >> word >> journal.offset) && word == "offset";
    complete = complete && (in >> word >> journal.size) && word == "size";
    complete = complete && (in >> word >> journal.sectorSize) && word == "sector-size";
    // The backup is a plain name in the backup folder, nothing else.
    if (!complete || journal.backupName.find('/') != std::string::npos ||
        journal.backupName.empty() || journal.backupName[0] == '.')
        throw Failure("the journal " + path.string() + " is damaged; move it away to write again");
    return journal;
}

void removeJournal(const std::string& key) {
    const fs::path path = journalPath(key);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Failure("cannot remove the journal " + path.string() + ": " + systemError());
    syncFolder(path.parent_path());
}

}  // namespace ipodpatcher
