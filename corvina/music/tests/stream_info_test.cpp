/*
 * Tests streamInfo, which reads the first MPEG audio frame header and any Xing, Info or VBRI
 * header into a StreamInfo. It also tests tagEndOffset, which finds where an ID3v2 tag ends. The
 * tests build file bytes in memory with the id3_bytes helpers (tag, mpegFrame, be32), write them
 * into the fixture's DriveFolder and check the decoded fields. As the expected values show,
 * lengths and bitrates are rounded to the nearest whole number: 208.98 gives 209 and 261.2 gives
 * 261.
 */
#include <gtest/gtest.h>

#include "music/stream_info.h"
#include "music/tests/id3_bytes.h"
#include "platform/read_only_file.h"

namespace corvina::music {
namespace {

using namespace test;

class StreamInfoTest : public ::testing::Test {
 protected:
  // Writes content as song.mp3 and decodes it, expecting the return value to equal expectDecoded;
  // the result starts default-built, so fields the call leaves alone keep their defaults.
  StreamInfo info(const std::string& content, bool expectDecoded = true) {
    StreamInfo result;
    EXPECT_EQ(streamInfo(drive.file("song.mp3", content), result), expectDecoded);
    return result;
  }
  DriveFolder drive;
};

// Version 1 layer 3, no CRC; 128 kbit/s at 44100 Hz; stereo.
constexpr uint8_t kV1L3 = 0xFB, k128k44 = 0x90, kStereo = 0x00;

TEST_F(StreamInfoTest, ConstantRateAfterATag) {
  // The tag (declared 2,048 bytes) holds a stray sync pattern that is not seen.
  std::string tagBody(2048, '\0');
  // 0xFF 0xE0 is a frame sync pattern; the frame search must jump past the tag's declared size, or
  // it would take this for the first frame.
  tagBody[100] = '\xFF';
  tagBody[101] = '\xE0';
  std::string file = tag(3, tagBody) + mpegFrame(kV1L3, k128k44, kStereo);
  // Zero padding makes the length depend on file size alone: 16,000 bytes a second is 128 kbit/s /
  // 8, and 2,058 is the 2,048-byte body plus the 10-byte tag header.
  file.resize(3000000, '\0');
  StreamInfo s = info(file);
  EXPECT_EQ(s.versionLayer, "version 1 layer 3");
  EXPECT_EQ(s.bitrate, 128);
  EXPECT_EQ(s.sampleRate, 44100);
  EXPECT_EQ(s.channelMode, "Stereo");
  EXPECT_FALSE(s.vbr);
  EXPECT_FALSE(s.crcProtected);
  EXPECT_EQ(s.lengthSeconds, 187);  // (3,000,000 - 2,058) / 16,000
  EXPECT_EQ(s.id3v2Version, 3);
  EXPECT_EQ(s.id3v1Version, -1);
  EXPECT_EQ(s.fileSize, 3000000);
}

TEST_F(StreamInfoTest, VariableRateHeaders) {
  // Makes a 128 kbit/s 44,100 Hz frame and overwrites it from offset with a VBR header; 36 is the
  // 4-byte frame header plus 32 bytes of MPEG-1 stereo side information.
  auto withHeader = [](size_t offset, const std::string& header, uint8_t b3 = kStereo) {
    std::string frame = mpegFrame(kV1L3, k128k44, b3, 2000);
    frame.replace(offset, header.size(), header);
    return frame;
  };
  // Flags 3 announce both the frame count and the byte count, each big-endian; the length comes
  // from the frames, the bitrate from the bytes over that length.
  std::string xing = "Xing" + std::string("\0\0\0\x03", 4) + be32(10000) + be32(5000000);
  StreamInfo x = info(withHeader(36, xing));
  EXPECT_TRUE(x.vbr);
  EXPECT_EQ(x.bitrate, 153);        // 5,000,000 / 10,000 / 1152 / 125 * 44100 = 153.125
  EXPECT_EQ(x.lengthSeconds, 261);  // 10,000 / 44100 * 1152 = 261.2

  // "Info" counts as "Xing"; mono frames keep it 17 bytes after the header.
  std::string info1 = "Info" + std::string("\0\0\0\x03", 4) + be32(10000) + be32(5000000);
  // 21 is the 4-byte frame header plus the 17 bytes of mono side information.
  StreamInfo i = info(withHeader(21, info1, 0xC0));
  EXPECT_TRUE(i.vbr);
  EXPECT_EQ(i.channelMode, "Mono");

  // A Xing header with frames only is no VBR.
  std::string framesOnly = "Xing" + std::string("\0\0\0\x01", 4) + be32(10000) + be32(5000000);
  EXPECT_FALSE(info(withHeader(36, framesOnly)).vbr);

  // Six zero bytes follow the VBRI tag, then the byte count and the frame count, in the reverse
  // order to Xing.
  std::string vbri = "VBRI" + std::string(6, '\0') + be32(4000000) + be32(8000);
  StreamInfo v = info(withHeader(36, vbri));
  EXPECT_TRUE(v.vbr);
  EXPECT_EQ(v.bitrate, 153);        // 4,000,000 / 8,000 / 1152 / 125 * 44100 = 153.125
  EXPECT_EQ(v.lengthSeconds, 209);  // 8,000 / 44100 * 1152 = 208.98
}

TEST_F(StreamInfoTest, HeaderFields) {
  struct Case {
    uint8_t b1, b2, b3;
    const char* versionLayer;
    int sampleRate, bitrate;
    const char* channelMode;
  } cases[] = {
      {0xE3, 0x00, 0x00, "version 2.5 layer 3", 11025, 0, "Stereo"},
      {0xE3, 0x10, 0x40, "version 2.5 layer 3", 11025, 8, "Joint stereo"},
      {0xF3, 0x84, 0x80, "version 2 layer 3", 24000, 64, "Dual channel"},
      {0xFD, 0xE8, 0x00, "version 1 layer 2", 32000, 384, "Stereo"},
      {0xFF, 0x10, 0x00, "version 1 layer 1", 44100, 32, "Stereo"},
      {0xF7, 0xE0, 0xC0, "version 2 layer 1", 22050, 256, "Mono"},
  };
  for (const Case& c : cases) {
    StreamInfo s = info(mpegFrame(c.b1, c.b2, c.b3));
    EXPECT_EQ(s.versionLayer, c.versionLayer);
    EXPECT_EQ(s.sampleRate, c.sampleRate) << c.versionLayer;
    EXPECT_EQ(s.bitrate, c.bitrate) << c.versionLayer;
    EXPECT_EQ(s.channelMode, c.channelMode);
  }
  StreamInfo flags = info(mpegFrame(0xFA, 0x90, 0x0D));  // CRC, copyright, original, emphasis
  EXPECT_TRUE(flags.crcProtected);
  EXPECT_TRUE(flags.copyrighted);
  EXPECT_TRUE(flags.original);
  EXPECT_TRUE(flags.emphasis);
}

// Both divisions need a guard: by the byte rate for a constant-rate file and by the sample rate
// for a VBR header.
TEST_F(StreamInfoTest, ZeroDivisorsGiveZeroLength) {
  // Bit-rate index 0 and 15 without a VBR header, and a VBR header with the
  // reserved sample-rate index.
  for (uint8_t b2 : {0x00, 0xF0}) {
    StreamInfo s = info(mpegFrame(kV1L3, b2, kStereo));
    EXPECT_EQ(s.bitrate, 0);
    EXPECT_EQ(s.lengthSeconds, 0);
  }
  std::string frame = mpegFrame(kV1L3, 0x9C, kStereo, 2000);
  // 0x9C differs from k128k44 only in the sample-rate bits, which here hold the reserved index.
  frame.replace(36, 16, "Xing" + std::string("\0\0\0\x03", 4) + be32(10000) + be32(5000000));
  StreamInfo s = info(frame);
  EXPECT_EQ(s.sampleRate, 0);
  EXPECT_EQ(s.lengthSeconds, 0);
  // Without a sample rate, the VBR bitrate cannot be derived either.
  EXPECT_EQ(s.bitrate, 0);
}

TEST_F(StreamInfoTest, FilesWithoutAFrame) {
  // Both are 128-byte ID3v1 tags; v11 has a zero byte before a track byte, which makes it 1.1,
  // while v10 is spaces after TAG.
  std::string v11 = "TAG" + std::string(122, ' ') + std::string("\0\x05", 2) + "\x0C";
  std::string v10 = "TAG" + std::string(125, ' ');
  // No sync at all, and a reserved version: only the last three fields.
  StreamInfo none = info(tag(4, frame4("TIT2", latin1("x"))) + std::string(300, 'a') + v11, false);
  EXPECT_EQ(none.versionLayer, "");
  EXPECT_EQ(none.id3v1Version, 1);
  EXPECT_EQ(none.id3v2Version, 4);
  StreamInfo reserved = info(mpegFrame(0xEB, 0x90, 0) + v10, false);
  EXPECT_EQ(reserved.bitrate, 0);
  EXPECT_EQ(reserved.id3v1Version, 0);
  EXPECT_EQ(reserved.id3v2Version, -1);
  // 417 is one frame at 128 kbit/s and 44,100 Hz (144 × 128,000 / 44,100 = 417.96, cut down), plus
  // the 128-byte v1 tag; fileSize is set even though the frame is refused.
  EXPECT_EQ(reserved.fileSize, 417 + 128);

  // A failed call on a file too short for a header, or on a missing path, leaves the result as it
  // was, as fileSize 7 shows.
  StreamInfo untouched;
  untouched.fileSize = 7;
  EXPECT_FALSE(streamInfo(drive.file("tiny.mp3", "\xFF\xFB"), untouched));
  EXPECT_FALSE(streamInfo("E:\\missing.mp3", untouched));
  EXPECT_EQ(untouched.fileSize, 7);
}

TEST_F(StreamInfoTest, TagEndOffset) {
  platform::ReadOnlyFile file;
  // Flag 0x10 marks a footer, so the tag spans a 10-byte header, a 20-byte body and a 10-byte
  // footer, starting at offset 2.
  ASSERT_TRUE(file.open(drive.file("t.mp3", "xx" + tag(4, std::string(20, '\0'), 0x10) + "abc")));
  EXPECT_EQ(tagEndOffset(file, 2), 2 + 10 + 20 + 10);
  // The file starts with "xx" rather than a tag, so the end is the offset itself.
  EXPECT_EQ(tagEndOffset(file, 0), 0);
}

}  // namespace
}  // namespace corvina::music
