// The bytes of one ID3v2 tag's frame area, read on demand through a small
// window: the tag reader reads frame headers and the values it keeps, and
// skips the rest (pictures, padding) without reading it. What a tag declares
// never decides how much is read or held: every read costs at least a page of
// a budget shared by all the tags of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvina::platform {
class ReadOnlyFile;
}

namespace corvina::music {

// What the tags of one file may read: 1,024 page-sized reads.
class ReadBudget {
 public:
  static constexpr int64_t kPage = 4096;
  static constexpr int64_t kBytes = 1024 * kPage;
  // Takes the cost of reading n bytes; false once the budget is spent.
  bool take(int64_t n);

 private:
  int64_t left_ = kBytes;
};

class TagBytes {
 public:
  // `length` bytes of the file from `start`.
  TagBytes(const platform::ReadOnlyFile& file, int64_t start, int64_t length, ReadBudget& budget);
  // Bytes already in memory (a tag whose unsynchronisation was undone whole).
  TagBytes(std::vector<uint8_t> bytes, ReadBudget& budget);

  int64_t length() const { return length_; }
  // n bytes at offset, valid until the next call and writable in place;
  // nullptr when they are not all in the area, cannot be read, or the
  // budget is spent.
  uint8_t* at(int64_t offset, size_t n);

 private:
  const platform::ReadOnlyFile* file_ = nullptr;
  int64_t start_ = 0;
  int64_t length_ = 0;
  ReadBudget& budget_;
  std::vector<uint8_t> window_;
  int64_t windowOffset_ = 0;  // area offset of window_[0]
};

}  // namespace corvina::music
