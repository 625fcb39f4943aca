#include "rar_builder.h"

#include <fstream>

namespace corvina::testing {
namespace {

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// A block: its CRC (the low 16 bits of the CRC-32 of everything after the
// CRC field) followed by the header.
std::string block(const std::string& headerWithoutCrc) {
  std::string out;
  put16(out, crc32(headerWithoutCrc) & 0xffff);
  return out + headerWithoutCrc;
}

}  // namespace

uint32_t crc32(const std::string& data) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

RarBuilder& RarBuilder::file(const std::string& name, const std::string& content) {
  entries_.push_back({name, content, false});
  return *this;
}

RarBuilder& RarBuilder::unixFile(const std::string& name, const std::string& content, uint32_t mode) {
  entries_.push_back({name, content, false, mode});
  return *this;
}

RarBuilder& RarBuilder::folder(const std::string& name) {
  entries_.push_back({name, "", true});
  return *this;
}

std::string RarBuilder::bytes() const {
  std::string out = std::string("Rar!\x1a\x07\x00", 7);
  // Archive header: type 0x73, no flags, 13 bytes, six reserved bytes.
  std::string main;
  main += '\x73';
  put16(main, 0);
  put16(main, 13);
  main.append(6, '\0');
  out += block(main);

  for (const Entry& e : entries_) {
    std::string h;
    h += '\x74';
    put16(h, 0x8000 | (e.folder ? 0x00e0 : 0));  // data follows; a folder has all dictionary bits
    put16(h, static_cast<uint32_t>(32 + e.name.size()));
    put32(h, static_cast<uint32_t>(e.content.size()));  // packed size
    put32(h, static_cast<uint32_t>(e.content.size()));  // unpacked size
    h += e.unixMode ? '\x03' : '\x02';                   // made on Unix or Windows
    put32(h, e.folder ? 0 : crc32(e.content));
    put32(h, 0x5a8c6000);  // 2025-04-12 12:00:00 as a DOS date and time
    h += '\x14';            // version 2.0 needed
    h += '\x30';            // stored
    put16(h, static_cast<uint32_t>(e.name.size()));
    put32(h, e.unixMode ? e.unixMode : e.folder ? 0x10 : 0x20);
    h += e.name;
    out += block(h) + e.content;
  }
  out += std::string("\xc4\x3d\x7b\x00\x40\x07\x00", 7);  // end of archive
  return out;
}

void RarBuilder::writeTo(const std::string& hostPath) const {
  std::ofstream(hostPath, std::ios::binary | std::ios::trunc) << bytes();
}

}  // namespace corvina::testing
