/*
 * Tests the ID3 reader in three layers: single-frame text decoding, the number, unsynchronisation
 * and genre helpers, and readID3 over whole files. The whole files are built byte by byte and
 * written to a temporary drive E:. The ReadID3 fixture writes each built file as song.mp3, checks
 * readID3's return value against what the case expects, and hands back the filled SongTag. Cases
 * cover v2.2, v2.3 and v2.4 tags, frame flags, extended headers, footers, faulty sizes, SEEK
 * chains and tags appended after the audio.
 */
#include <gtest/gtest.h>

#include "music/mdl_id3.h"
#include "music/tests/id3_bytes.h"

namespace corvina::music {
namespace {

using namespace test;

// The pointer points into the string, so the string must outlive every use of it.
const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string decode(const std::string& id, const std::string& data) {
  return decodeFrame(id, u8(data), static_cast<std::ptrdiff_t>(data.size()));
}

// The table shows several rules: text stops at the first NUL, and a CR is dropped while a lone LF
// becomes CR LF ("a\r\nb\nc" gives "a\r\nb\r\nc"). An unknown encoding byte such as 5 yields empty
// text, and COMM and WXXX skip their description up to its terminator. SEEK turns a 4-byte
// big-endian offset into decimal text.
TEST(FrameText, EncodingsAndFrameKinds) {
  const std::string le{'\x01', '\xFF', '\xFE'};  // UTF-16 with a little-endian mark
  const std::string be{'\x01', '\xFE', '\xFF'};
  struct Case {
    const char* what;
    std::string id, data, expected;
  } cases[] = {
      {"latin-1", "TIT2", latin1("Caf\xE9"), "Caf\xE9"},
      {"stops at NUL", "TIT2", latin1(std::string("One\0Two", 7)), "One"},
      {"LF becomes CR LF, CR dropped", "TIT2", latin1("a\r\nb\nc"), "a\r\nb\r\nc"},
      {"UTF-8 keeps its bytes", "TIT2", "\x03" "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"UTF-16 little-endian", "TIT2", le + std::string("S\0o\0n\0g\0", 8), "Song"},
      {"UTF-16 big-endian mark", "TIT2", be + std::string("\0S\0o\x01\xE9", 6), "So\xE9"},
      {"UTF-16BE without mark", "TIT2", std::string("\x02\0H\0i", 5), "Hi"},
      {"unknown encoding", "TIT2", "\x05" "abc", ""},
      {"v2.2 text id", "TT2", latin1("Old"), "Old"},
      {"comment after description", "COMM", std::string("\0eng", 4) + std::string("desc\0Nice", 9), "Nice"},
      {"comment, UTF-16, empty description", "COMM",
       std::string("\x01" "eng", 4) + std::string("\xFF\xFE\0\0", 4) + std::string("\xFF\xFEO\0k\0", 6), "Ok"},
      {"comment, UTF-16, description without a mark", "COMM",
       std::string("\x01" "eng", 4) + std::string("\0\0", 2) + std::string("\xFF\xFEO\0k\0", 6), "Ok"},
      {"comment id with a blank", "COM ", std::string("\0eng", 4) + std::string("\0Hi", 3), "Hi"},
      {"url after description", "WXXX", std::string("\0home\0http://x", 14), "http://x"},
      {"url, UTF-16 description", "WXX", std::string("\x01\xFF\xFEh\0\0\0http://y", 15), "http://y"},
      {"seek offset", "SEEK", be32(70000), "70000"},
      {"seek too short", "SEEK", std::string("\0\0", 2), ""},
      {"other frame", "APIC", latin1("x"), ""},
      {"empty frame", "TIT2", "", ""},
  };
  // Each case's label is printed on failure, so a broken case can be found by name.
  for (const Case& c : cases) EXPECT_EQ(decode(c.id, c.data), c.expected) << c.what;
}

// With the synchsafe flag, 300 round-trips at 7 bits per byte. The bytes 00 00 01 80 have a top
// bit set, so they are read as plain big-endian 0x180 = 384 instead. Without the flag, 80 00 00 00
// gives 2147483648, a value that does not fit a signed 32-bit int.
TEST(FrameText, NumbersAndUnsynchronisation) {
  EXPECT_EQ(bytesToLong(u8(synchsafe(300)), true), 300);
  EXPECT_EQ(bytesToLong(u8(std::string("\0\0\x01\x80", 4)), true), 384);  // top bit set: plain
  EXPECT_EQ(bytesToLong(u8(std::string("\x80\0\0\0", 4)), false), 0x80000000LL);

  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string("\xFF\0\xE0", 3), "\xFF\xE0"},
      {std::string("\xFF\0\0", 3), std::string("\xFF\0", 2)},
      {std::string("a\xFF\xFF\0b", 5), "a\xFF\xFF" "b"},
      {"\xFF", "\xFF"},
  };
  for (Case c : cases) {
    std::string bytes = c.in;
    // The buffer is changed in place and the return value counts the bytes removed, so resizing by
    // it cuts off the leftover tail.
    auto removed = undoUnsynchronisation(reinterpret_cast<uint8_t*>(bytes.data()), std::ptrdiff_t(bytes.size()));
    bytes.resize(bytes.size() - size_t(removed));
    EXPECT_EQ(bytes, c.out);
  }
}

// Indexes 0 to 147 name a genre, while 148 and -1 give empty text.
TEST(Genres, NamesAndReferences) {
  EXPECT_EQ(genreName(0), "Blues");
  EXPECT_EQ(genreName(40), "Alt. Rock");
  EXPECT_EQ(genreName(67), "Psychadelic");
  EXPECT_EQ(genreName(85), "Bebob");
  EXPECT_EQ(genreName(136), "Christian Gangsta");
  EXPECT_EQ(genreName(140), "Contemporary C");
  EXPECT_EQ(genreName(147), "SynthPop");
  EXPECT_EQ(genreName(148), "");
  EXPECT_EQ(genreName(-1), "");

  // "(n)" alone maps to the genre name, and "(n)Text" keeps the text. RX and CR map to Remix and
  // Cover. An index past the table or too large to parse gives empty text, and anything else, such
  // as "(Jazz)", "(" or "()", comes back unchanged.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"(13)", "Pop"},       {"(17)Rock", "Rock"}, {"(255)", ""},   {"Rock", "Rock"},
      {"(RX)", "Remix"},     {"(CR)", "Cover"},    {")17(", ")17("}, {"(99999999999999999999)", ""},
      {"(Jazz)", "(Jazz)"},  {"(", "("},           {"()", "()"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseGenre(c.in), c.out) << c.in;
}

// read writes the content as E:\song.mp3, expects readID3 to return expectFound, and returns the
// record it filled.
class ReadID3 : public ::testing::Test {
 protected:
  SongTag read(const std::string& content, bool expectFound = true) {
    SongTag tag;
    EXPECT_EQ(readID3(drive.file("song.mp3", content), tag), expectFound);
    return tag;
  }
  DriveFolder drive;
};

TEST_F(ReadID3, TagsOfEachVersion) {
  // The 20 zero bytes after the frames act as padding, and the "audio" after the tag does not
  // disturb the frames read.
  SongTag v3 = read(tag(3, frame3("TIT2", latin1("Song")) + frame3("TPE1", latin1("Band")) +
                               frame3("TCON", latin1("(13)")) + frame3("TRCK", latin1("3/12")) +
                               frame3("COMM", std::string("\0eng\0Hi", 7)) + std::string(20, '\0')) +
                    "audio");
  EXPECT_EQ(v3.title, "Song");
  EXPECT_EQ(v3.artist, "Band");
  EXPECT_EQ(v3.genre, "Pop");
  EXPECT_EQ(v3.track, "3/12");
  EXPECT_EQ(v3.comment, "Hi");

  // v2.2 frames have three-letter ids and 3-byte sizes, and TCO "(0)" resolves to Blues.
  SongTag v2 = read(tag(2, frame2("TT2", latin1("Old")) + frame2("TAL", latin1("Record")) +
                               frame2("TYE", latin1("1999")) + frame2("TCO", latin1("(0)"))));
  EXPECT_EQ(v2.title, "Old");
  EXPECT_EQ(v2.album, "Record");
  EXPECT_EQ(v2.year, "1999");
  EXPECT_EQ(v2.genre, "Blues");

  // v2.4 frames carry synchsafe sizes, and the TDRC date "2006-05-01" ends up as the year 2006.
  SongTag v4 = read(tag(4, frame4("TDRC", latin1("2006-05-01")) + frame4("TCOM", latin1("Comp")) +
                               frame4("TOPE", latin1("Orig")) + frame4("TENC", latin1("Enc")) +
                               frame4("TCOP", latin1("(c)")) + frame4("WXXX", std::string("\0\0http://z", 10))));
  EXPECT_EQ(v4.year, "2006");
  EXPECT_EQ(v4.composer, "Comp");
  EXPECT_EQ(v4.originalArtist, "Orig");
  EXPECT_EQ(v4.encodedBy, "Enc");
  EXPECT_EQ(v4.copyright, "(c)");
  EXPECT_EQ(v4.url, "http://z");
}

// The second TIT2 overwrites the first. The stale composer comes back empty, so finding a tag
// resets the whole record.
TEST_F(ReadID3, LastFrameWinsAndAnewTagClearsTheRecord) {
  SongTag tag1;
  tag1.composer = "stale";
  std::string path = drive.file("a.mp3", tag(3, frame3("TIT2", latin1("First")) + frame3("TIT2", latin1("Second"))));
  ASSERT_TRUE(readID3(path, tag1));
  EXPECT_EQ(tag1.title, "Second");
  EXPECT_EQ(tag1.composer, "");
}

TEST_F(ReadID3, FrameFlagsAndUnsynchronisation) {
  // v2.3: compressed and encrypted frames give empty text; grouping skips a byte.
  SongTag v3 = read(tag(3, frame3("TIT2", latin1("Plain")) + frame3("TIT2", latin1("Packed"), 0x80) +
                               frame3("TALB", "G" + latin1("Grouped"), 0x20) +
                               frame3("TPE1", latin1("Secret"), 0x40)));
  // The title is empty rather than "Plain" because the compressed TIT2 comes later and its empty
  // text overwrites the first, following the last-frame-wins rule.
  EXPECT_EQ(v3.title, "");
  EXPECT_EQ(v3.album, "Grouped");
  EXPECT_EQ(v3.artist, "");

  // v2.3 unsynchronised tag: every FF 00 loses its 00 before the frames are read.
  std::string raw = frame3("TIT2", latin1("a\xFF" "b")) + frame3("TPE1", latin1("Next"));
  // Inserting 00 after every FF builds the unsynchronised form. Header flag 0x80 marks it, and the
  // tag size counts the stuffed bytes.
  std::string stuffed;
  for (char c : raw) {
    stuffed += c;
    if (c == '\xFF') stuffed += '\0';
  }
  SongTag unsync = read(tag(3, stuffed, 0x80));
  EXPECT_EQ(unsync.title, "a\xFF" "b");
  EXPECT_EQ(unsync.artist, "Next");

  // v2.4: frame unsynchronisation with a data length indicator; encrypted frame.
  std::string data = synchsafe(6) + std::string("\0a\xFF\0\xE0" "b", 6);
  SongTag v4 = read(tag(4, frame4("TIT2", data, 0x03) + frame4("TALB", "G" + latin1("Grouped"), 0x40) +
                               frame4("TPE1", latin1("Hidden"), 0x04) + frame4("TRCK", latin1("7"))));
  EXPECT_EQ(v4.title, "a\xFF\xE0" "b");
  EXPECT_EQ(v4.album, "Grouped");
  EXPECT_EQ(v4.artist, "");
  EXPECT_EQ(v4.track, "7");
}

TEST_F(ReadID3, ExtendedHeadersAndFooter) {
  // The v2.3 extended header size 6 excludes its own four bytes. The v2.4 size 6 includes them
  // plus a flag-count byte of 1 and one flag byte. Tag flag 0x40 announces either header.
  std::string ext3 = be32(6) + std::string(6, '\0');
  EXPECT_EQ(read(tag(3, ext3 + frame3("TIT2", latin1("Ext3")), 0x40)).title, "Ext3");
  std::string ext4 = synchsafe(6) + std::string("\x01\0", 2);
  EXPECT_EQ(read(tag(4, ext4 + frame4("TIT2", latin1("Ext4")), 0x40)).title, "Ext4");
  // A footer is kept out of the frame area.
  std::string body = frame4("TIT2", latin1("Foot"));
  // The footer repeats the header with "3DI", and tag flag 0x10 says it is present, so its 10
  // bytes are not read as frames.
  std::string withFooter = tag(4, body, 0x10) + "3DI" + std::string("\x04\0\x10", 3) + synchsafe(uint32_t(body.size()));
  EXPECT_EQ(read(withFooter + "audio").title, "Foot");
}

TEST_F(ReadID3, FaultyTaggersAndSizes) {
  // A v2.4 frame whose size a faulty tagger wrote as a plain number (256).
  std::string big = latin1(std::string(255, 'x'));
  // The TCOM size 00 00 01 00 would read as 128 in synchsafe form, but the frame holds 256 bytes:
  // 1 encoding byte plus 255 x. The test expects all 255 x and the TIT2 after it.
  std::string plainSized = "TCOM" + be32(256) + std::string(2, '\0') + big + frame4("TIT2", latin1("After"));
  SongTag faulty = read(tag(4, plainSized));
  EXPECT_EQ(faulty.composer, std::string(255, 'x'));
  EXPECT_EQ(faulty.title, "After");

  // A header size asked for as synchsafe with a top bit set is read plain (384).
  std::string body = frame3("TXXX", std::string(280, 'y')) + frame3("TIT2", latin1("Far"));
  // In synchsafe form the header size would be 1*128 + 0 = 128, which is too short to reach the
  // TIT2 at offset 290. Read plain it is 384, which covers it.
  body.resize(384, '\0');
  std::string header = std::string("ID3\x03\0\0", 6) + std::string("\0\0\x01\x80", 4);
  EXPECT_EQ(read(header + body).title, "Far");

  // A frame running past the tag ends the walk; what came before stays.
  SongTag cut = read(tag(3, frame3("TIT2", latin1("Kept")) + "TALB" + be32(5000) + std::string(2, '\0') + "xx"));
  EXPECT_EQ(cut.title, "Kept");
  EXPECT_EQ(cut.album, "");

  // Sizes that cannot fit: a plain frame size over 2^31, a tag of size 0,
  // a tag size past the end of the file, padding.
  EXPECT_EQ(read(tag(3, frame3("TIT2", latin1("A")) + "TALB" + std::string("\xFF\xFF\xFF\xFF\0\0", 6) + "zz"))
                .title,
            "A");
  // A tag size of 0 still counts as found but yields no title.
  EXPECT_EQ(read(tag(3, "", 0, 0)).title, "");
  // A tag size far past the end of the file still lets the frames that are present be read.
  EXPECT_EQ(read(tag(3, frame3("TIT2", latin1("Short")), 0, 0x0FFFFFFF)).title, "Short");
  // The 100 zero bytes are taken as padding, so the TPE1 after them is never reached.
  EXPECT_EQ(read(tag(3, frame3("TIT2", latin1("Pad")) + std::string(100, '\0') + frame3("TPE1", latin1("No"))))
                .artist,
            "");
}

// An unknown major version still returns true but leaves the record untouched.
TEST_F(ReadID3, UnknownVersionLeavesTheRecord) {
  SongTag tag1;
  tag1.title = "before";
  ASSERT_TRUE(readID3(drive.file("v5.mp3", tag(5, frame4("TIT2", latin1("X")))), tag1));
  EXPECT_EQ(tag1.title, "before");
}

TEST_F(ReadID3, SeekChains) {
  // Tag 1 points past some audio to tag 2, which updates the record, and
  // tag 2 points to tag 3, an update too.
  std::string update = synchsafe(6) + std::string("\x01\x40", 2);
  std::string tag3 = tag(4, update + frame4("TALB", latin1("Third")), 0x40);
  std::string tag2body = update + frame4("TPE1", latin1("Second")) + frame4("SEEK", be32(4));
  std::string tag2 = tag(4, tag2body, 0x40) + "gap!" + tag3;
  std::string tag1body = frame4("TIT2", latin1("First")) + frame4("SEEK", be32(7));
  // Each SEEK offset counts from the end of its tag: 7 skips "audio.." and 4 skips "gap!".
  SongTag chained = read(tag(4, tag1body) + "audio.." + tag2);
  EXPECT_EQ(chained.title, "First");
  EXPECT_EQ(chained.artist, "Second");
  EXPECT_EQ(chained.album, "Third");

  // A SEEK past the end of the file, or to bytes that are no tag, ends the chain.
  EXPECT_EQ(read(tag(4, frame4("TIT2", latin1("Only")) + frame4("SEEK", be32(0xFFFFFFF0)))).title, "Only");
  EXPECT_EQ(read(tag(4, frame4("TIT2", latin1("Only")) + frame4("SEEK", be32(0))) + "noise").title, "Only");
}

TEST_F(ReadID3, AppendedTags) {
  std::string body = frame4("TIT2", latin1("Tail"));
  std::string footer = "3DI" + std::string("\x04\0\x10", 3) + synchsafe(uint32_t(body.size()));
  std::string appended = tag(4, body, 0x10) + footer;
  std::string audio(600, '\x55');
  // The ID3v1 block is "TAG" plus 125 bytes, 128 in all, and it sits after the footer.
  std::string v1 = "TAG" + std::string(125, ' ');

  EXPECT_EQ(read(audio + appended).title, "Tail");
  EXPECT_EQ(read(audio + appended + v1).title, "Tail");
  EXPECT_EQ(read(appended).title, "Tail");  // tag and file start together

  // Only an ID3v1 block, or nothing at all: not found, the record as it was.
  SongTag kept;
  kept.title = "previous";
  // A file with only a v1 block, a file too short for a tag, and a missing file each return false
  // and leave the record alone.
  EXPECT_FALSE(readID3(drive.file("v1.mp3", audio + v1), kept));
  EXPECT_FALSE(readID3(drive.file("none.mp3", "x"), kept));
  EXPECT_FALSE(readID3("E:\\missing.mp3", kept));
  EXPECT_EQ(kept.title, "previous");
  // A footer whose size points before the start of the file.
  EXPECT_FALSE(readID3(drive.file("bad.mp3", "ab" + footer), kept));
}

}  // namespace
}  // namespace corvina::music
