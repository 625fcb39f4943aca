// The extractor's work: unpack every entry of an archive, with its folders,
// into a target folder. The archive is read by libarchive (RAR, and the
// encrypted zip the program's packed converter uses).
#pragma once

#include <ostream>
#include <string>

namespace corvina::unrar {

// Exit statuses, as the extractor reports them.
constexpr int kSuccess = 0;
constexpr int kWarning = 1;        // some entries were refused or skipped (their names)
constexpr int kFatal = 2;          // a file or folder could not be made or written
constexpr int kDamaged = 3;        // a damaged archive or a checksum error
constexpr int kWriteError = 5;     // the disk is full: extraction stopped there
constexpr int kOpenError = 6;
constexpr int kUsage = 7;
constexpr int kNoFiles = 10;
constexpr int kWrongPassword = 11;

struct ExtractOptions {
  bool overwrite = false;  // /y: existing files are replaced without asking
  std::string password;    // -p
};

// Extracts into `hostTarget`. Each file is written to a temporary file and
// renamed into place once complete, so a failure never leaves a half-written
// file or replaces a good one. Entries whose names would leave the target
// (absolute names, drive letters, "..") or that Windows and FAT cannot hold
// (control characters, : * ? " < > |, a trailing dot or blank, device names
// such as CON or LPT1) are refused; nothing is written outside the target.
// Files get the archive's permission bits less the umask, and never execute
// bits on a removable drive. Progress and problems go to `out`.
int extractArchive(const std::string& hostArchive, const std::string& hostTarget, const ExtractOptions& options,
                   std::ostream& out);

}  // namespace corvina::unrar
