#include "mdl_id3.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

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

// Stores a frame's value in the field its id maps to (v2.2 and v2.3/v2.4 ids
// alike). Returns true for a SEEK frame, whose value the caller follows.
bool storeFrame(const std::string& id, std::string value, SongTag& tag) {
  if (id == "TPE1" || id == "TP1") tag.artist = std::move(value);
  else if (id == "TALB" || id == "TAL") tag.album = std::move(value);
  else if (id == "TIT2" || id == "TT2") tag.title = std::move(value);
  else if (id == "TYER" || id == "TYE") tag.year = std::move(value);
  else if (id == "TDRC") tag.year = value.substr(0, 4);
  else if (id == "TCON" || id == "TCO") tag.genre = parseGenre(value);
  else if (id == "COMM" || id == "COM" || id == "COM ") tag.comment = std::move(value);
  else if (id == "TRCK" || id == "TRK") tag.track = std::move(value);
  else if (id == "TENC" || id == "TEN") tag.encodedBy = std::move(value);
  else if (id == "WXXX" || id == "WXX") tag.url = std::move(value);
  else if (id == "TCOP" || id == "TCR") tag.copyright = std::move(value);
  else if (id == "TCOM" || id == "TCM") tag.composer = std::move(value);
  else if (id == "TOPE" || id == "TOA") tag.originalArtist = std::move(value);
  else return id == "SEEK";
  return false;
}

// Parses the v2 tag at `pos`; returns the position of the next tag that a
// SEEK frame points to, or -1.
int64_t parseTag(const platform::ReadOnlyFile& file, int64_t pos, SongTag& tag) {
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

  // Only what the file holds is read: a size that runs past the end never
  // makes a large buffer, and frames that would run past it end the walk.
  const int64_t available = std::max<int64_t>(0, std::min<int64_t>(size, file.size() - pos - 10));
  std::vector<uint8_t> buffer(static_cast<size_t>(available));
  buffer.resize(file.readAt(pos + 10, buffer.data(), buffer.size()));
  int64_t declared = size;  // the tag's size as written, for SEEK
  if (major < 4 && unsynchronised) {
    std::ptrdiff_t removed = undoUnsynchronisation(buffer.data(), static_cast<std::ptrdiff_t>(buffer.size()));
    buffer.resize(buffer.size() - static_cast<size_t>(removed));
    declared -= removed;
  }
  const int64_t length = static_cast<int64_t>(buffer.size());
  // The walk sees the declared size, but never more than was read.
  const int64_t area = std::min(declared, length);
  const uint8_t* data = buffer.data();

  int64_t p = 0;
  bool update = false;
  if (extended && length >= 4) {
    if (major == 3) {
      p = bytesToLong(data, false) + 4;
    } else {
      p = bytesToLong(data, true);
      update = length >= 6 && (data[5] & 0x40);
    }
  }
  if (!update) clearTag(tag);

  int64_t next = -1;
  if (major == 2) {
    while (p >= 0 && p <= area - 6) {
      std::string id(reinterpret_cast<const char*>(data + p), 3);
      int64_t frameSize = (int64_t{data[p + 3]} << 16) | (int64_t{data[p + 4]} << 8) | data[p + 5];
      if (allZero(data + p, 3)) break;
      p += 6;
      if (p > area - frameSize) break;
      storeFrame(id, decodeFrame(id, data + p, frameSize), tag);
      p += frameSize;
    }
  } else {
    const int64_t limit = area - footerLength;
    while (p >= 0 && p <= limit - 10) {
      std::string id(reinterpret_cast<const char*>(data + p), 4);
      int64_t frameSize = bytesToLong(data + p + 4, major == 4);
      const uint8_t format = data[p + 9];
      if (allZero(data + p, 4)) break;
      p += 10;
      if (p > limit - frameSize) break;
      // Some taggers write plain sizes in v2.4 tags: when no frame id follows
      // the frame, the size is read again as a plain number.
      if (p <= limit - frameSize - 4 && !isFrameId(data + p + frameSize)) {
        frameSize = bytesToLong(data + p - 6, false);
        if (p > limit - frameSize) break;
      }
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
          if ((format & 0x02) || unsynchronised)
            removed = undoUnsynchronisation(buffer.data() + p, static_cast<std::ptrdiff_t>(frameSize));
          if (format & 0x01) skipped += 4;
        }
      }
      std::string value;
      const int64_t count = frameSize - skipped - removed;
      if (!unreadable && count > 0) value = decodeFrame(id, data + p + skipped, count);
      p += frameSize;
      if (storeFrame(id, value, tag) && !value.empty()) next = pos + 10 + declared + std::stoll(value);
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
  if (!file.open(windowsPath)) return false;
  bool found = false;
  // A SEEK frame that points back to a tag already read would loop forever.
  std::set<int64_t> visited;
  int64_t p = 0;
  char magic[3];
  while (visited.insert(p).second && file.readAt(p, magic, 3) == 3 && std::memcmp(magic, "ID3", 3) == 0) {
    found = true;
    p = parseTag(file, p, tag);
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
        parseTag(file, start, tag);
        found = true;
      }
    }
  }
  return found;
}

}  // namespace corvina::music
