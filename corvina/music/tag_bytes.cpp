/*
 * Charges every file read against a budget shared by the file's tags, and serves TagBytes requests
 * from one reusable window. The window is refilled from the file only when a request falls outside
 * it.
 */
#include "tag_bytes.h"

#include <algorithm>

#include "platform/read_only_file.h"

namespace corvina::music {

bool ReadBudget::take(int64_t n) {
  // Each read costs at least one page, so a 10-byte read takes 4096 and at most 1024 reads use up
  // the budget.
  left_ -= std::max(n, kPage);
  return left_ >= 0;
}

TagBytes::TagBytes(const platform::ReadOnlyFile& file, int64_t start, int64_t length, ReadBudget& budget)
    : file_(&file), start_(start), length_(std::max<int64_t>(0, length)), budget_(budget) {}

TagBytes::TagBytes(std::vector<uint8_t> bytes, ReadBudget& budget)
    : length_(static_cast<int64_t>(bytes.size())), budget_(budget), window_(std::move(bytes)) {}

uint8_t* TagBytes::at(int64_t offset, size_t n) {
  const int64_t count = static_cast<int64_t>(n);
  // The test is written as count > length_ - offset so that offset + count cannot overflow.
  if (offset < 0 || count > length_ - offset) return nullptr;
  if (offset >= windowOffset_ && offset + count <= windowOffset_ + static_cast<int64_t>(window_.size()))
    return window_.data() + (offset - windowOffset_);
  // An area held in memory has no file to refill from, so a request outside its bytes fails.
  if (!file_) return nullptr;
  // A page at least, so that the small frames of a tag come in one read.
  const int64_t size = std::min(std::max(count, ReadBudget::kPage), length_ - offset);
  if (!budget_.take(size)) return nullptr;
  window_.resize(static_cast<size_t>(size));
  // A short read shrinks the window to the bytes that arrived, and a request longer than that
  // returns nullptr below.
  window_.resize(file_->readAt(start_ + offset, window_.data(), window_.size()));
  windowOffset_ = offset;
  return static_cast<int64_t>(window_.size()) >= count ? window_.data() : nullptr;
}

}  // namespace corvina::music
