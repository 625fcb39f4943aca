// Builds ID3 tags, frames and MPEG frame headers byte by byte for the tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/drives.h"
#include "testing/temp_folder.h"

namespace corvina::music::test {

inline std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
inline std::string synchsafe(uint32_t v) {
  return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}

// A v2.3 frame (plain size) or a v2.4 frame (synchsafe size).
inline std::string frame3(const std::string& id, const std::string& data, uint8_t format = 0) {
  return id + be32(uint32_t(data.size())) + '\0' + char(format) + data;
}
inline std::string frame4(const std::string& id, const std::string& data, uint8_t format = 0) {
  return id + synchsafe(uint32_t(data.size())) + '\0' + char(format) + data;
}
inline std::string frame2(const std::string& id, const std::string& data) {
  uint32_t n = uint32_t(data.size());
  return id + std::string{char(n >> 16), char(n >> 8), char(n)} + data;
}
// A text frame's data in Latin-1.
inline std::string latin1(const std::string& text) { return '\0' + text; }

// A tag with its header; the size is the body's unless given.
inline std::string tag(int major, const std::string& body, uint8_t flags = 0, int64_t size = -1) {
  return std::string("ID3") + char(major) + '\0' + char(flags) +
         synchsafe(uint32_t(size < 0 ? int64_t(body.size()) : size)) + body;
}

// A 4-byte MPEG audio frame header followed by zeros up to `length` bytes.
inline std::string mpegFrame(uint8_t b1, uint8_t b2, uint8_t b3, size_t length = 417) {
  std::string frame{char(0xFF), char(b1), char(b2), char(b3)};
  frame.resize(length, '\0');
  return frame;
}

// A temporary folder that is drive E: for the duration of a test.
class DriveFolder {
 public:
  DriveFolder() { platform::setDrives({{'E', folder.path().string(), platform::DRIVE_REMOVABLE}}); }
  ~DriveFolder() { platform::reloadDrives(); }
  // Writes a file and returns its Windows path.
  std::string file(const std::string& name, const std::string& content) const {
    folder.write(name, content);
    return "E:\\" + name;
  }
  testing::TempFolder folder;
};

}  // namespace corvina::music::test
