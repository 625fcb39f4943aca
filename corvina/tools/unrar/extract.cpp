/*
 * Extracts an archive with libarchive into a host folder one entry at a time, checking each name
 * with safeComponents before anything is written. A file's data goes to a temporary name beside
 * its destination and is renamed into place only after all of it has been written. Refused entries
 * and existing files kept raise the status to kWarning and other per-entry failures to kFatal,
 * through std::max, so the largest code seen is returned. A damaged archive, a wrong password or a
 * failed write returns at once. When platform::fileStepFails reports a step as failing, open fails
 * with EACCES and write with ENOSPC.
 */
#include "extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "entry_names.h"
#include "platform/drives.h"
#include "platform/file_faults.h"

namespace fs = std::filesystem;

namespace corvina::unrar {
namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// A wrong passphrase is recognised only from libarchive's error text; "assphrase" matches with
// either case of its first letter.
bool mentionsPassphrase(archive* a) {
  const char* text = archive_error_string(a);
  return text && std::string(text).find("assphrase") != std::string::npos;
}

std::string errorText(archive* a) {
  const char* text = archive_error_string(a);
  // archive_error_string gives null when no error text is set.
  return text ? text : "unknown error";
}

// Makes the folders of `parts` (all but the last when `lastIsFile`) below
// the target; refuses to pass through a symbolic link, which could lead out.
bool makeFolders(const fs::path& target, const std::vector<std::string>& parts, bool lastIsFile, fs::path& result) {
  fs::path here = target;
  // parts holds at least one element here, since a refused name reaches no call.
  size_t folders = lastIsFile ? parts.size() - 1 : parts.size();
  for (size_t i = 0; i < folders; ++i) {
    here /= parts[i];
    std::error_code ec;
    // symlink_status does not follow links, so a link already in the target is seen as a link and
    // refused.
    fs::file_status status = fs::symlink_status(here, ec);
    if (fs::is_symlink(status)) return false;
    if (!fs::exists(status)) {
      // Levels are made one at a time: for "a/b/c.txt", "a" and then "a/b".
      if (!fs::create_directory(here, ec)) return false;
    } else if (!fs::is_directory(status)) {
      return false;
    }
  }
  // A file's last part is appended without being created.
  result = lastIsFile ? here / parts.back() : here;
  return true;
}

// Writes all of a block at an offset; false with errno set when it fails.
bool writeAt(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    // A forced failure acts like a full disk.
    ssize_t written = corvina::platform::fileStepFails(corvina::platform::FileStep::Write)
                          ? (errno = ENOSPC, -1)
                          : pwrite(fd, data, size, offset);
    // An interrupted write is retried from the same place.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of nothing for a non-empty block is reported as a full disk rather than looped on.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
    // A short write continues where it stopped.
    offset += written;
  }
  return true;
}

// Quota and file-size limits count as a full disk too, giving kWriteError.
bool diskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The mode a file is given: the archive's read, write and run bits (never
// set-id bits) less the umask; no run bits on a removable drive, whose files
// came from a device and are never to be run on the computer.
mode_t fileMode(mode_t archived, mode_t umaskBits, bool removable) {
  // No permission bits at all gives 0666; archived 0755 with umask 022 stays 0755, and on a
  // removable drive becomes 0644.
  mode_t mode = (archived & 0777) ? archived & 0777 : 0666;
  mode &= ~umaskBits;
  if (removable) mode &= ~static_cast<mode_t>(0111);
  return mode;
}

}  // namespace

int extractArchive(const std::string& hostArchive, const std::string& hostTarget, const ExtractOptions& options,
                   std::ostream& out) {
  ArchivePtr reader(archive_read_new(), &archive_read_free);
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_all(reader.get());
  if (!options.password.empty()) archive_read_add_passphrase(reader.get(), options.password.c_str());
  // Read in blocks of 64 KiB.
  if (archive_read_open_filename(reader.get(), hostArchive.c_str(), 64 * 1024) != ARCHIVE_OK) {
    out << "Cannot open " << hostArchive << ": " << errorText(reader.get()) << "\n";
    // An archive that exists but cannot be opened counts as damaged; a missing one as an open
    // error.
    return fs::exists(hostArchive) ? kDamaged : kOpenError;
  }
  out << "\nExtracting from " << hostArchive << "\n\n";

  // umask can only be read by setting it, so it is set to 0 and put back at once; the value is
  // applied to each file's mode later.
  const mode_t umaskBits = umask(0);
  umask(umaskBits);
  // Checked once for the whole target.
  const bool removable = platform::onRemovableDrive(hostTarget);
  fs::path target = hostTarget;
  int status = kSuccess;
  int entries = 0;
  archive_entry* entry = nullptr;
  while (true) {
    int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    // Headers with a warning are read on; only a worse code ends the run as damaged.
    if (next < ARCHIVE_WARN) {
      out << hostArchive << " is damaged: " << errorText(reader.get()) << "\n";
      return kDamaged;
    }
    // Refused entries count too, so an archive of only refused entries ends with a warning rather
    // than kNoFiles.
    ++entries;
    const char* rawName = archive_entry_pathname(entry);
    std::string name = rawName ? rawName : "";
    std::string why;
    std::vector<std::string> parts = safeComponents(name, &why);
    mode_t type = archive_entry_filetype(entry);
    // The type is checked only after the name, so a bad name's reason is the one printed.
    if (why.empty() && type != AE_IFREG && type != AE_IFDIR) why = "it is not a file or a folder";
    if (!why.empty()) {
      out << "Refused " << printableName(name) << ": " << why << "\n";
      status = std::max(status, kWarning);
      // The entry's data must be passed over before the next header can be read.
      archive_read_data_skip(reader.get());
      continue;
    }
    fs::path destination;
    if (!makeFolders(target, parts, type == AE_IFREG, destination)) {
      out << "Cannot create the folders of " << name << "\n";
      status = std::max(status, kFatal);
      archive_read_data_skip(reader.get());
      continue;
    }
    if (type == AE_IFDIR) {
      out << "Creating    " << name << "\n";
      // Folders carry no data; makeFolders has already made them.
      continue;
    }
    std::error_code ec;
    // symlink_status makes a dangling link at the destination count as existing.
    if (fs::exists(fs::symlink_status(destination, ec)) && !options.overwrite) {
      out << "Skipping    " << name << " (exists)\n";
      status = std::max(status, kWarning);
      archive_read_data_skip(reader.get());
      continue;
    }
    // Even with overwrite, a link or a folder at the destination is reported, not replaced.
    if (fs::is_symlink(fs::symlink_status(destination, ec)) || fs::is_directory(destination, ec)) {
      out << "Cannot replace " << name << "\n";
      status = std::max(status, kFatal);
      archive_read_data_skip(reader.get());
      continue;
    }

    fs::path temporary = destination;
    // The process id is appended, so "song.mp3" is written as "song.mp3.unrar-" plus that id,
    // beside the destination.
    temporary += ".unrar-" + std::to_string(getpid());
    int fd = platform::fileStepFails(platform::FileStep::Open)
                 ? (errno = EACCES, -1)
                 : open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      out << "Cannot create " << name << ": " << std::strerror(errno) << "\n";
      status = std::max(status, kFatal);
      archive_read_data_skip(reader.get());
      continue;
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int read = ARCHIVE_OK;
    int writeError = 0;
    // Each block carries its own offset, and writeAt writes it there.
    while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (!writeAt(fd, static_cast<const char*>(block), size, static_cast<off_t>(offset))) {
        writeError = errno;
        break;
      }
    }
    // The descriptor is closed either way; close's own error counts only when the writes
    // succeeded.
    if (writeError)
      close(fd);
    else if (close(fd) != 0)
      writeError = errno;
    if (writeError) {
      fs::remove(temporary, ec);
      // A full disk ends the whole extraction with kWriteError, any other write error with kFatal;
      // the temporary file is removed first.
      if (diskFull(writeError)) {
        out << "Write error in " << name << ": the disk is full\n";
        return kWriteError;
      }
      out << "Cannot write " << name << ": " << std::strerror(writeError) << "\n";
      return kFatal;
    }
    // Reading stopped on an error rather than at the entry's end.
    if (read != ARCHIVE_EOF) {
      fs::remove(temporary, ec);
      if (mentionsPassphrase(reader.get())) {
        out << "The specified password is incorrect: " << name << "\n";
        return kWrongPassword;
      }
      out << name << ": " << errorText(reader.get()) << "\n";
      return kDamaged;
    }
    // The mode is set before the rename, so the file appears with its final permissions; a failure
    // here is ignored.
    fs::permissions(temporary, static_cast<fs::perms>(fileMode(archive_entry_perm(entry), umaskBits, removable)),
                    ec);
    // rename replaces an existing file, which is how overwrite takes effect.
    fs::rename(temporary, destination, ec);
    if (ec) {
      fs::remove(temporary, ec);
      out << "Cannot create " << name << "\n";
      status = std::max(status, kFatal);
      continue;
    }
    out << "Extracting  " << name << "  OK\n";
  }
  // Reached only when the header loop ended at ARCHIVE_EOF.
  if (entries == 0) {
    out << "No files to extract\n";
    return kNoFiles;
  }
  // "All OK" is printed only when no entry raised the status.
  if (status == kSuccess) out << "All OK\n";
  return status;
}

}  // namespace corvina::unrar
