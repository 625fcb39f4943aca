#include "stream_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "music/id3_text.h"
#include "platform/read_only_file.h"

namespace corvina::music {
namespace {

// kbit/s by bit-rate index 1 ... 14 (index 0 and 15 have none).
constexpr int kBitrates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // version 1 layer 1
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // version 1 layer 2
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // version 1 layer 3
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // versions 2, 2.5 layer 1
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // versions 2, 2.5 layers 2, 3
};
constexpr int kBaseSampleRates[4] = {44100, 48000, 32000, 0};
const char* const kChannelModes[4] = {"Stereo", "Joint stereo", "Dual channel", "Mono"};

// Rounds to the nearest integer, halves to even; out-of-range results and
// non-numbers give 0.
int roundToInt(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 0;
  return static_cast<int>(std::nearbyint(value));
}

// How far after the tag the first frame is looked for. Audio starts right
// after the tag, or after a little junk; a megabyte without a frame sync is
// no MPEG audio stream, and a 5 GB file of anything else ends the search soon.
constexpr int64_t kMaxSyncSearch = 1024 * 1024;

// Finds the first frame sync at or after `start`; -1 when there is none.
int64_t findSync(const platform::ReadOnlyFile& file, int64_t start, int64_t size, uint8_t header[4]) {
  std::vector<uint8_t> chunk(64 * 1024);
  const int64_t last = std::min(size, start + kMaxSyncSearch) - 4;
  for (int64_t base = start; base <= last; base += static_cast<int64_t>(chunk.size()) - 3) {
    const auto want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk.size()), last + 4 - base));
    const size_t got = file.readAt(base, chunk.data(), want);
    if (got < 4) break;
    for (size_t i = 0; i + 3 < got; ++i) {
      if (chunk[i] == 0xFF && (chunk[i + 1] & 0xE0) == 0xE0) {
        std::memcpy(header, chunk.data() + i, 4);
        return base + static_cast<int64_t>(i);
      }
    }
  }
  return -1;
}

bool decodeFrame(const platform::ReadOnlyFile& file, int64_t size, StreamInfo& info) {
  uint8_t h[4];
  const int64_t p = findSync(file, tagEndOffset(file, 0), size, h);
  if (p < 0) return false;
  const int versionBits = (h[1] >> 3) & 3;
  const int layerBits = (h[1] >> 1) & 3;
  if (versionBits == 1 || layerBits == 0) return false;
  const int version = versionBits == 3 ? 1 : 2;  // 2.5 shares version 2's tables
  const int layer = 4 - layerBits;
  const bool mono = (h[3] >> 6) == 3;

  info.versionLayer = std::string(versionBits == 3 ? "version 1" : versionBits == 2 ? "version 2" : "version 2.5") +
                      " layer " + std::to_string(layer);
  info.crcProtected = (h[1] & 1) == 0;
  info.channelMode = kChannelModes[h[3] >> 6];
  const int divisor = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 4;
  info.sampleRate = roundToInt(static_cast<double>(kBaseSampleRates[(h[2] >> 2) & 3]) / divisor);
  const int samplesPerFrame = layer == 1 ? 384 : layer == 2 ? 1152 : (version == 1 ? 1152 : 576);

  int64_t frames = 0, bytes = 0;
  uint8_t xing[16] = {};
  const int sideInfo = version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  if (file.readAt(p + 4 + sideInfo, xing, 16) == 16 &&
      (std::memcmp(xing, "Xing", 4) == 0 || std::memcmp(xing, "Info", 4) == 0) && (xing[7] & 1)) {
    frames = bytesToLong(xing + 8, false);
    if (xing[7] & 2) bytes = bytesToLong(xing + 12, false);
  }
  uint8_t vbri[18] = {};
  if (file.readAt(p + 36, vbri, 18) == 18 && std::memcmp(vbri, "VBRI", 4) == 0) {
    bytes = bytesToLong(vbri + 10, false);
    frames = bytesToLong(vbri + 14, false);
  }

  // A reserved sample-rate or bit-rate index gives no divisor: the length
  // (and a VBR bit rate) are then 0.
  if (bytes != 0 && frames != 0) {
    info.vbr = true;
    info.bitrate = roundToInt(static_cast<double>(bytes) / frames / samplesPerFrame / 125 * info.sampleRate);
    info.lengthSeconds =
        info.sampleRate == 0 ? 0 : roundToInt(static_cast<double>(frames) / info.sampleRate * samplesPerFrame);
  } else {
    info.vbr = false;
    const int index = h[2] >> 4;
    if (index != 0 && index != 15) info.bitrate = kBitrates[version == 1 ? layer - 1 : (layer == 1 ? 3 : 4)][index];
    info.lengthSeconds = info.bitrate <= 0 ? 0 : roundToInt(static_cast<double>(size - p) / (info.bitrate * 125.0));
  }
  info.copyrighted = h[3] & 0x08;
  info.original = h[3] & 0x04;
  info.emphasis = (h[3] & 0x03) != 0;
  return true;
}

}  // namespace

int64_t tagEndOffset(const platform::ReadOnlyFile& file, int64_t position) {
  uint8_t header[10];
  if (file.readAt(position, header, 10) < 10 || std::memcmp(header, "ID3", 3) != 0) return 0;
  int64_t end = position + 10 + bytesToLong(header + 6, true);
  if (header[3] == 4 && (header[5] & 0x10)) end += 10;
  return end;
}

bool streamInfo(const std::string& windowsPath, StreamInfo& info) {
  platform::ReadOnlyFile file;
  return file.open(windowsPath) && streamInfo(file, info);
}

bool streamInfo(const platform::ReadOnlyFile& file, StreamInfo& info) {
  const int64_t size = file.size();
  if (size < 4) return false;
  const bool decoded = decodeFrame(file, size, info);

  uint8_t last[128];
  info.id3v1Version = -1;
  if (size >= 128 && file.readAt(size - 128, last, 128) == 128 && std::memcmp(last, "TAG", 3) == 0)
    info.id3v1Version = (last[125] == 0 && last[126] != 0) ? 1 : 0;
  uint8_t first[10];
  info.id3v2Version = -1;
  if (file.readAt(0, first, 10) == 10 && std::memcmp(first, "ID3", 3) == 0) info.id3v2Version = first[3];
  info.fileSize = size;
  return decoded;
}

}  // namespace corvina::music
