// A file opened for reading with shared read access, read at positions: the
// file API the tag and stream readers use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvina::platform {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens a file given by its Windows path; false when it cannot be opened
  // (missing, not a regular file, not readable, or on an unmapped drive).
  bool open(const std::string& windowsPath);
  // The same for a host path, taken exactly as it is written.
  bool openHostPath(const std::string& hostPath);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  int64_t size() const { return size_; }
  // Reads up to n bytes at a position; returns the bytes read (fewer at the
  // end of the file, 0 for a position outside it or on a read error).
  size_t readAt(int64_t position, void* buffer, size_t n) const;

 private:
  int fd_ = -1;
  int64_t size_ = 0;
};

}  // namespace corvina::platform
