// Byte helpers of the ID3 reader, shared with the stream reader: frame text
// to single-byte text, 32-bit numbers, and undoing unsynchronisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvina::music {

// Text of `count` bytes in an ID3 text encoding (0 Latin-1, 1 UTF-16 with a
// byte-order mark, 2 UTF-16 big-endian, 3 UTF-8). Each character taken keeps
// its low-order byte only; CR is dropped and LF becomes CR LF. With
// stopAtNul the first taken byte 0 ends the text. Other encodings: empty.
std::string bytesToText(const uint8_t* bytes, std::ptrdiff_t count, int encoding, bool stopAtNul);

// The big-endian number of 4 bytes. A synchsafe number (7 bits a byte) is
// read as a plain one when any of its bytes has the top bit set. Plain values
// of 2^31 and more are kept whole (they never fit a tag, so callers stop).
int64_t bytesToLong(const uint8_t* bytes, bool synchsafe);

// Removes the 0x00 of every 0xFF 0x00 pair of n bytes in place; returns the
// number of bytes removed.
std::ptrdiff_t undoUnsynchronisation(uint8_t* bytes, std::ptrdiff_t n);

}  // namespace corvina::music
