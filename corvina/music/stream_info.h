// Facts of an MP3 file's audio stream, from its first MPEG audio frame header
// and a Xing/Info or VBRI header when there is one.
#pragma once

#include <cstdint>
#include <string>

namespace corvina::platform {
class ReadOnlyFile;
}

namespace corvina::music {

struct StreamInfo {
  std::string versionLayer;  // "version 1 layer 3"
  bool crcProtected = false;
  int bitrate = 0;  // kbit/s
  int sampleRate = 0;  // Hz
  bool vbr = false;
  std::string channelMode;  // "Stereo", "Joint stereo", "Dual channel", "Mono"
  bool copyrighted = false;
  bool original = false;
  bool emphasis = false;
  int lengthSeconds = 0;
  int id3v1Version = 0;  // -1 none, 0 ID3v1.0, 1 ID3v1.1
  int id3v2Version = 0;  // -1 none, else the tag's major version
  int64_t fileSize = 0;
};

// Fills `info`; true when a frame header was decoded. A file that cannot be
// opened, or is under 4 bytes, leaves the record as it was; a file without a
// usable frame header gets only its ID3 versions and size.
bool streamInfo(const std::string& windowsPath, StreamInfo& info);
// The same for a file already open.
bool streamInfo(const platform::ReadOnlyFile& file, StreamInfo& info);

// The position right after an ID3v2 tag at `position`, or 0 when there is none.
int64_t tagEndOffset(const platform::ReadOnlyFile& file, int64_t position);

}  // namespace corvina::music
