/*
 * Converts text between the UTF-8 used in the program and the single-byte Windows-1252 kept on
 * disk, and reads and writes files named by Windows paths. Reading resolves the path and decodes
 * the bytes; writing encodes them and then replaces the file through a temporary file in the same
 * folder that is filled, fsynced, closed and renamed over the target, followed by an fsync of the
 * folder. fileStepFails hooks in at the open, write, flush and rename steps so tests can force
 * each failure, and every failure path removes the temporary file before returning the error text.
 */
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_faults.h"
#include "file_system.h"

namespace fs = std::filesystem;

namespace corvina::platform {
namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has none.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes at most are enough: the code points reaching here are bytes below 0x100 or table
// entries, all below 0x10000.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char windows1252Of(char32_t c) {
  // ASCII and 0xA0..0xFF are the same in Windows-1252 and Unicode, so they pass through; for
  // example U+00F1 becomes 0xF1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c || (kHighControls[i] == 0 && c == char32_t(0x80 + i))) return static_cast<char>(0x80 + i);
  return '?';
}

// Decodes one UTF-8 character at `i`, moving `i` past it; returns
// 0xFFFFFFFF for a malformed sequence (one byte consumed).
char32_t decodeUtf8(const std::string& text, size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the count of continuation bytes: 110xxxxx one, 1110xxxx two,
  // 11110xxx three; a stray continuation byte or anything else gets -1.
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  // A sequence cut off by the end of the text is malformed too.
  if (extra < 0 || i + extra >= text.size()) {
    ++i;
    return 0xFFFFFFFF;
  }
  // Masks off the length marker: 0x1F for one extra byte, 0x0F for two, 0x07 for three.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFFFFFF;
    }
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 AF decoding to 0x2F), values above U+10FFFF, and UTF-16 surrogate
  // halves.
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFFFFFF;
  }
  i += extra + 1;
  return c;
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string errnoText(int error) { return std::strerror(error); }

// umask can only be read by setting it, so it is set to 0 and put back at once; a mask of 022
// gives 0644.
mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string fromWindows1252(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    unsigned char b = static_cast<unsigned char>(byte);
    // The five undefined bytes have no table entry and become the C1 control of the same number.
    if (b >= 0x80 && b < 0xA0)
      appendUtf8(out, kHighControls[b - 0x80] ? kHighControls[b - 0x80] : char32_t(b));
    else
      appendUtf8(out, b);
  }
  return out;
}

std::string toWindows1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = decodeUtf8(utf8, i);
    // Each malformed sequence yields one '?' per byte consumed, and decodeUtf8 moves on by one
    // byte.
    out += c == 0xFFFFFFFF ? '?' : windows1252Of(c);
  }
  return out;
}

std::optional<std::string> readTextFile(const std::string& windowsPath) {
  // Existence is checked through the Windows path so case-insensitive matching and short aliases
  // apply before the host path is opened.
  if (!fileExists(windowsPath)) return std::nullopt;
  if (fileStepFails(FileStep::Open)) return std::nullopt;
  std::ifstream in(resolveHostPath(windowsPath), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() is a read error; reaching the end of the file sets the fail bit as well.
  if (in.bad()) return std::nullopt;
  return fromWindows1252(bytes);
}

bool writeTextFile(const std::string& windowsPath, const std::string& utf8Text, std::string* error) {
  return writeFileReplacing(windowsPath, toWindows1252(utf8Text), error);
}

bool writeFileReplacing(const std::string& windowsPath, const std::string& bytes, std::string* error) {
  std::string host = resolveHostPath(windowsPath);
  // An empty host path means either an unresolvable folder or an illegal name; hasValidNames picks
  // which error text is given.
  if (host.empty())
    return fail(error, hasValidNames(windowsPath) ? "Path not found" : "Bad file name or number");
  fs::path target = host;
  std::error_code ec;
  if (!fs::is_directory(target.parent_path(), ec)) return fail(error, "Path not found");
  if (fs::is_directory(target, ec)) return fail(error, "Permission denied");

  // The temporary file sits in the target's folder so that the rename stays
  // on one file system and replaces the target in one step.
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".corvina-XXXXXX")).string();
  // An injected open fault sets errno like a real failure so the same error text is built.
  int fd = fileStepFails(FileStep::Open) ? (errno = EACCES, -1) : mkstemp(temporary.data());
  if (fd < 0) return fail(error, "Permission denied: " + errnoText(errno));

  // After the descriptor exists, every failure must close it and unlink the temporary file so
  // nothing is left beside the target.
  auto abandon = [&](const std::string& why) {
    close(fd);
    unlink(temporary.c_str());
    return fail(error, why);
  };

  struct stat old {};
  // mkstemp creates the file with mode 0600, so the old file's permission bits are copied, or
  // those of a fresh file under the current umask.
  mode_t mode = stat(host.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
  fchmod(fd, mode);

  // Large contents go out in 64 KiB pieces; a 200 KiB text takes four writes.
  constexpr size_t kBlock = 64 * 1024;
  for (size_t done = 0; done < bytes.size();) {
    size_t size = std::min(kBlock, bytes.size() - done);
    ssize_t written = fileStepFails(FileStep::Write) ? (errno = ENOSPC, -1) : ::write(fd, bytes.data() + done, size);
    // A write interrupted by a signal before writing anything is retried.
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes would loop forever, so it is treated as a full disk.
    if (written <= 0) return abandon("Disk full: " + errnoText(written < 0 ? errno : ENOSPC));
    done += static_cast<size_t>(written);
  }
  // The data must reach the disk before the rename, or a crash could leave the target name
  // pointing at an empty file.
  if (fileStepFails(FileStep::Flush) ? (errno = EIO, true) : fsync(fd) != 0)
    return abandon("Device I/O error: " + errnoText(errno));
  // The descriptor is already released here, so only the unlink is left to do.
  if (close(fd) != 0) {
    unlink(temporary.c_str());
    return fail(error, "Device I/O error: " + errnoText(errno));
  }
  // errno is saved before unlink can overwrite it; rename replaces the target in one step.
  if (fileStepFails(FileStep::Rename) ? (errno = EACCES, true) : std::rename(temporary.c_str(), host.c_str()) != 0) {
    int why = errno;
    unlink(temporary.c_str());
    return fail(error, "Permission denied: " + errnoText(why));
  }
  // The rename itself reaches the disk with the folder's entry.
  int folder = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  // Failing to open the folder is not reported; the new file is already in place.
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace corvina::platform
