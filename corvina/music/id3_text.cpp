/*
 * Turns ID3 frame bytes into single-byte text, reads 4-byte big-endian numbers and undoes
 * unsynchronisation in place. forEachCharacter knows each encoding's unit size and byte order and
 * hands over one byte per character. bytesToText only filters and rewrites the bytes it is handed.
 */
#include "id3_text.h"

namespace corvina::music {
namespace {

// Calls take(byte) for the low-order byte of every character of the text,
// until take returns false.
template <typename Take>
void forEachCharacter(const uint8_t* bytes, std::ptrdiff_t count, int encoding, Take take) {
  switch (encoding) {
    case 0:
    case 3:
      for (std::ptrdiff_t i = 0; i < count; ++i)
        if (!take(bytes[i])) return;
      return;
    case 1: {
      // Two bytes are needed for the byte-order mark. Without FE FF, little-endian is assumed, and
      // the first two bytes are skipped either way.
      if (count < 2) return;
      // The byte-order mark decides which byte of a unit is the low one.
      const bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
      for (std::ptrdiff_t i = 2; i + 1 < count; i += 2)
        if (!take(bigEndian ? bytes[i + 1] : bytes[i])) return;
      return;
    }
    case 2:
      // Encoding 2 has no byte-order mark and the low byte is the second of each pair. An odd
      // trailing byte is ignored.
      for (std::ptrdiff_t i = 0; i + 1 < count; i += 2)
        if (!take(bytes[i + 1])) return;
      return;
    default:
      return;
  }
}

}  // namespace

std::string bytesToText(const uint8_t* bytes, std::ptrdiff_t count, int encoding, bool stopAtNul) {
  std::string text;
  if (count <= 0) return text;
  forEachCharacter(bytes, count, encoding, [&](uint8_t c) {
    if (c == 0 && stopAtNul) return false;
    if (c == '\n')
      text += "\r\n";
    else if (c != '\r')
      text += static_cast<char>(c);
    return true;
  });
  return text;
}

int64_t bytesToLong(const uint8_t* b, bool synchsafe) {
  // Example: bytes 00 00 02 01 give 2*128+1 = 257 as synchsafe, but 2*256+1 = 513 as plain.
  if (synchsafe && ((b[0] | b[1] | b[2] | b[3]) & 0x80) == 0)
    return (int64_t{b[0]} << 21) | (int64_t{b[1]} << 14) | (int64_t{b[2]} << 7) | b[3];
  return (int64_t{b[0]} << 24) | (int64_t{b[1]} << 16) | (int64_t{b[2]} << 8) | b[3];
}

std::ptrdiff_t undoUnsynchronisation(uint8_t* bytes, std::ptrdiff_t n) {
  std::ptrdiff_t out = 0;
  for (std::ptrdiff_t in = 0; in < n; ++in) {
    // The write index never passes the read index, so the copy only reads bytes not yet
    // overwritten. For FF 00 41 it keeps FF and 41, skips the 00, and returns 1.
    bytes[out++] = bytes[in];
    if (bytes[in] == 0xFF && in + 1 < n && bytes[in + 1] == 0x00) ++in;
  }
  return n - out;
}

}  // namespace corvina::music
