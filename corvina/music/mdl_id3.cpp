#include "mdl_id3.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "music/tag_bytes.h"
#include "platform/read_only_file.h"

namespace corvina::music {
namespace {

// Length in bytes, terminator included, of the description at the start of
// `bytes`: up to the first NUL, or for UTF-16 the first aligned NUL pair. The
// terminator is looked for rather than counted from the text, because some
// encoders (lame) write an empty UTF-16 description without a byte-order
// mark. No terminator: the whole count.
std::ptrdiff_t descriptionBytes(const uint8_t* bytes, std::ptrdiff_t count, int encoding) {
  if (encoding == 1 || encoding == 2) {
    for (std::ptrdiff_t i = 0; i + 1 < count; i += 2)
      if (bytes[i] == 0 && bytes[i + 1] == 0) return i + 2;
    return count;
  }
  for (std::ptrdiff_t i = 0; i < count; ++i)
    if (bytes[i] == 0) return i + 1;
  return count;
}

bool isFrameIdByte(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == 0; }

bool isFrameId(const uint8_t* p) {
  return isFrameIdByte(p[0]) && isFrameIdByte(p[1]) && isFrameIdByte(p[2]) && isFrameIdByte(p[3]);
}

bool allZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

// The field a frame's value goes to (v2.2 and v2.3/v2.4 ids alike), or
// nullptr for a frame that is not kept.
std::string* fieldFor(const std::string& id, SongTag& tag) {
  if (id == "TPE1" || id == "TP1") return &tag.artist;
  if (id == "TALB" || id == "TAL") return &tag.album;
  if (id == "TIT2" || id == "TT2") return &tag.title;
  if (id == "TYER" || id == "TYE" || id == "TDRC") return &tag.year;
  if (id == "TCON" || id == "TCO") return &tag.genre;
  if (id == "COMM" || id == "COM" || id == "COM ") return &tag.comment;
  if (id == "TRCK" || id == "TRK") return &tag.track;
  if (id == "TENC" || id == "TEN") return &tag.encodedBy;
  if (id == "WXXX" || id == "WXX") return &tag.url;
  if (id == "TCOP" || id == "TCR") return &tag.copyright;
  if (id == "TCOM" || id == "TCM") return &tag.composer;
  if (id == "TOPE" || id == "TOA") return &tag.originalArtist;
  return nullptr;
}

void storeValue(const std::string& id, std::string value, std::string& field) {
  if (id == "TDRC")
    field = value.substr(0, 4);
  else if (id == "TCON" || id == "TCO")
    field = parseGenre(value);
  else
    field = std::move(value);
}

// The most of a frame that is read for its value: far more than any text the
// backup shows; the rest of a longer frame is never needed.
constexpr int64_t kMaxValueBytes = 64 * 1024;
// A v2.2 or v2.3 tag whose unsynchronisation is undone as a whole is read in
// one piece, at most this much of it.
constexpr int64_t kMaxUnsynchronisedTag = 1024 * 1024;

// Parses the v2 tag at `pos`; returns the position of the next tag that a
// SEEK frame points to, or -1.
int64_t parseTag(const platform::ReadOnlyFile& file, int64_t pos, SongTag& tag, ReadBudget& budget) {
  uint8_t header[10];
  if (file.readAt(pos, header, 10) < 10) return -1;
  const int major = header[3];
  if (major < 2 || major > 4) return -1;
  const uint8_t flags = header[5];
  int64_t size = bytesToLong(header + 6, true);
  const bool unsynchronised = flags & 0x80;
  const bool extended = (flags & 0x40) && major >= 3;
  int64_t footerLength = 0;
  if ((flags & 0x10) && major == 4) {
    size += 10;
    footerLength = 10;
  }

  // Only what the file holds is looked at: a size that runs past the end
  // never makes a large buffer, and frames that would run past it end the walk.
  const int64_t available = std::max<int64_t>(0, std::min<int64_t>(size, file.size() - pos - 10));
  int64_t declared = size;  // the tag's size as written, for SEEK
  std::optional<TagBytes> bytes;
  if (major < 4 && unsynchronised) {
    std::vector<uint8_t> whole(static_cast<size_t>(std::min(available, kMaxUnsynchronisedTag)));
    if (!budget.take(static_cast<int64_t>(whole.size()))) return -1;
    whole.resize(file.readAt(pos + 10, whole.data(), whole.size()));
    std::ptrdiff_t removed = undoUnsynchronisation(whole.data(), static_cast<std::ptrdiff_t>(whole.size()));
    whole.resize(whole.size() - static_cast<size_t>(removed));
    declared -= removed;
    bytes.emplace(std::move(whole), budget);
  } else {
    bytes.emplace(file, pos + 10, available, budget);
  }
  const int64_t length = bytes->length();
  // The walk sees the declared size, but never more than the file holds.
  const int64_t area = std::min(declared, length);

  int64_t p = 0;
  bool update = false;
  if (extended && length >= 4) {
    const uint8_t* ext = bytes->at(0, length >= 6 ? 6 : 4);
    if (!ext) {
      p = -1;
    } else if (major == 3) {
      p = bytesToLong(ext, false) + 4;
    } else {
      p = bytesToLong(ext, true);
      update = length >= 6 && (ext[5] & 0x40);
    }
  }
  if (!update) clearTag(tag);

  int64_t next = -1;
  if (major == 2) {
    while (p >= 0 && p <= area - 6) {
      const uint8_t* h = bytes->at(p, 6);
      if (!h || allZero(h, 3)) break;
      const std::string id(reinterpret_cast<const char*>(h), 3);
      const int64_t frameSize = (int64_t{h[3]} << 16) | (int64_t{h[4]} << 8) | h[5];
      p += 6;
      if (p > area - frameSize) break;
      if (std::string* field = fieldFor(id, tag)) {
        const int64_t n = std::min(frameSize, kMaxValueBytes);
        const uint8_t* data = n > 0 ? bytes->at(p, static_cast<size_t>(n)) : nullptr;
        if (n > 0 && !data) break;
        storeValue(id, decodeFrame(id, data, n), *field);
      }
      p += frameSize;
    }
  } else {
    const int64_t limit = area - footerLength;
    while (p >= 0 && p <= limit - 10) {
      const uint8_t* at = bytes->at(p, 10);
      if (!at || allZero(at, 4)) break;
      uint8_t h[10];
      std::memcpy(h, at, 10);
      const std::string id(reinterpret_cast<const char*>(h), 4);
      int64_t frameSize = bytesToLong(h + 4, major == 4);
      const uint8_t format = h[9];
      p += 10;
      if (p > limit - frameSize) break;
      // Some taggers write plain sizes in v2.4 tags: when no frame id follows
      // the frame, the size is read again as a plain number.
      if (p <= limit - frameSize - 4) {
        const uint8_t* following = bytes->at(p + frameSize, 4);
        if (!following) break;
        if (!isFrameId(following)) {
          frameSize = bytesToLong(h + 4, false);
          if (p > limit - frameSize) break;
        }
      }
      std::string* field = fieldFor(id, tag);
      if (field || id == "SEEK") {
        const int64_t n = std::min(frameSize, kMaxValueBytes);
        uint8_t* data = n > 0 ? bytes->at(p, static_cast<size_t>(n)) : nullptr;
        if (n > 0 && !data) break;
        int64_t skipped = 0;
        std::ptrdiff_t removed = 0;
        bool unreadable = false;
        if (major == 3) {
          unreadable = format & 0xC0;
          if (format & 0x20) skipped = 1;
        } else {
          if (format & 0x40) skipped = 1;
          if (format & 0x0C) {
            unreadable = true;
          } else {
            if (((format & 0x02) || unsynchronised) && n > 0) removed = undoUnsynchronisation(data, n);
            if (format & 0x01) skipped += 4;
          }
        }
        std::string value;
        const int64_t count = n - skipped - removed;
        if (!unreadable && count > 0) value = decodeFrame(id, data + skipped, count);
        if (field)
          storeValue(id, std::move(value), *field);
        else if (!value.empty())
          next = pos + 10 + declared + std::stoll(value);
      }
      p += frameSize;
    }
  }
  return next;
}

}  // namespace

void clearTag(SongTag& tag) { tag = SongTag{}; }

std::string decodeFrame(const std::string& id, const uint8_t* bytes, std::ptrdiff_t count) {
  if (count <= 0) return {};
  const int encoding = bytes[0];
  if (id[0] == 'T') return bytesToText(bytes + 1, count - 1, encoding, true);
  if (id == "COMM" || id == "COM" || id == "COM ") {
    if (count <= 4) return {};
    std::ptrdiff_t d = descriptionBytes(bytes + 4, count - 4, encoding);
    return bytesToText(bytes + 4 + d, count - 4 - d, encoding, true);
  }
  if (id == "WXXX" || id == "WXX") {
    std::ptrdiff_t d = descriptionBytes(bytes + 1, count - 1, encoding);
    return bytesToText(bytes + 1 + d, count - 1 - d, 0, true);
  }
  if (id == "SEEK" && count >= 4) return std::to_string(bytesToLong(bytes, false));
  return {};
}

bool readID3(const std::string& windowsPath, SongTag& tag) {
  platform::ReadOnlyFile file;
  return file.open(windowsPath) && readID3(file, tag);
}

bool readID3(const platform::ReadOnlyFile& file, SongTag& tag) {
  ReadBudget budget;
  bool found = false;
  // A SEEK frame always points past the tag it is in, so the chain only
  // moves forward; the budget ends a long one.
  int64_t p = 0;
  char magic[3];
  while (budget.take(3) && file.readAt(p, magic, 3) == 3 && std::memcmp(magic, "ID3", 3) == 0) {
    found = true;
    p = parseTag(file, p, tag, budget);
    if (p < 0) break;
  }
  if (!found) {
    const int64_t size = file.size();
    int64_t end = size;
    if (size >= 128 && file.readAt(size - 128, magic, 3) == 3 && std::memcmp(magic, "TAG", 3) == 0) end = size - 128;
    const int64_t footer = std::max<int64_t>(0, end - 10);
    uint8_t bytes[10];
    if (file.readAt(footer, bytes, 10) == 10 && std::memcmp(bytes, "3DI", 3) == 0) {
      int64_t start = footer - bytesToLong(bytes + 6, true) - 10;
      if (start >= 0) {
        parseTag(file, start, tag, budget);
        found = true;
      }
    }
  }
  return found;
}

}  // namespace corvina::music
