// The small MP3 files the music benchmarks read: an ID3v2.3 tag with the
// usual fields and some padding, then eight 128 kbit/s frames of silence.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

inline std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

inline std::string id3Frame(const std::string& id, const std::string& text) {
  std::string data = '\0' + text;
  return id + be32(uint32_t(data.size())) + std::string(2, '\0') + data;
}

inline std::string songFile(int n) {
  std::string frames = id3Frame("TIT2", "Song number " + std::to_string(n)) +
                       id3Frame("TPE1", "Artist " + std::to_string(n % 97)) +
                       id3Frame("TALB", "Album " + std::to_string(n % 13)) +
                       id3Frame("TRCK", std::to_string(n % 20 + 1) + "/20") + id3Frame("TCON", "(17)") +
                       id3Frame("TYER", "2006") + id3Frame("COMM", std::string("eng\0A comment", 13));
  frames.resize(frames.size() + 256, '\0');
  std::string size{char((frames.size() >> 21) & 0x7F), char((frames.size() >> 14) & 0x7F),
                   char((frames.size() >> 7) & 0x7F), char(frames.size() & 0x7F)};
  std::string file = std::string("ID3\x03\0\0", 6) + size + frames;
  for (int i = 0; i < 8; ++i) {
    std::string audio{char(0xFF), char(0xFB), char(0x90), char(0x00)};
    audio.resize(417, '\0');
    file += audio;
  }
  return file;
}

}  // namespace bench
