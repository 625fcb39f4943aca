// Importing local files into a device: the file lands at a unique place in
// the music folders, refusals leave nothing behind, and libgpod reads the
// written database back.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import_support.h"
#include "ipod_import_copy.h"
#include "ipod_io_file.h"
#include "ipod_track_add.h"
#include "library_dump.h"

namespace {

// Runs the command through popen and gathers everything it writes to standard output. A nonzero
// status from pclose fails the current test and names the command. If popen itself fails, the
// result is an empty string and nothing is checked.
std::string shell(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(p), 0) << command;
  return out;
}

// Copies the track's text into a std::string and frees the library's string. A text the track
// lacks comes back as "", so callers cannot tell a missing text from an empty one.
std::string text_of(ipod_track_t track, int type) {
  ipod_string s = ipod_track_get_text(track, type, nullptr);
  std::string out = s ? s : "";
  if (s) ipod_string_free(s);
  return out;
}

// Files in the music folders of a device.
size_t music_files(const Device &device) {
  // Only regular files are counted, so empty F folders add nothing. The iterator's default options
  // do not follow directory symlinks.
  size_t n = 0;
  for (auto &entry : std::filesystem::recursive_directory_iterator(device.dir / "iPod_Control/Music"))
    n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// The ID3v2.3 tag gives the title and artist. The ID3v1 tag at the end gives the album, year,
// comment, track 3 and genre 17. The libgpod test below expects these as album=An Album,
// year=2004, number=3 and genre=Rock.
Bytes tagged_mp3() {
  return id3v2_tag(3, id3v2_text(3, "TIT2", "Imported") + id3v2_text(3, "TPE1", "Some Artist")) + mp3_frames(Frame{}, 200) +
         id3v1("Imported", "Some Artist", "An Album", "2004", "Comment", 3, 17);
}

// Bytes that differ from place to place, so that a range copied to the
// wrong offset, twice or not at all shows.
Bytes pattern(size_t n, uint32_t seed) {
  Bytes b(n);
  for (auto &c : b) {
    // This is a linear congruential step. Each byte takes bits 16 to 23 of the new state, so
    // neighbouring bytes differ.
    seed = seed * 1103515245u + 12345u;
    c = (unsigned char)(seed >> 16);
  }
  return b;
}

// An MP3 with a 600 KB picture: the tag is read whole, or, as an ID3v2.2
// tag marked compressed, skipped by the parser.
Bytes mp3_with_picture(bool skipped) {
  // The seed differs between the two variants, so their pictures differ. At 600000 bytes the
  // picture is larger than the 400000-byte file-size limit of the full-disk test.
  Bytes picture = pattern(600000, skipped ? 1 : 2);
  Bytes tag = skipped ? id3v2_tag(2, id3v2_frame(2, "PIC", picture), 0x40)
                      : id3v2_tag(3, id3v2_text(3, "TIT2", "Pictured") + id3v2_frame(3, "APIC", picture));
  return tag + mp3_frames(Frame{}, 1500) + id3v1("Tail", "", "", "", "", 1, 0);
}

// Each test gets a fresh device, a temporary folder for its source files and a capture of the
// library's error messages.
struct AddFrom : ::testing::Test {
  Device device;
  TempDir local;
  ErrorCapture errors;
};

// Importing the same file twice must give two tracks whose files do not overwrite each other.
TEST_F(AddFrom, AnMp3LandsAtAUniqueLocationWithItsBytes) {
  Bytes file = tagged_mp3();
  write_file(local / "song.mp3", file);
  // Both imports read the same source and must each get their own place on the device.
  ipod_track_t a = ipod_track_add_from(device.ipod, (local / "song.mp3").c_str());
  ipod_track_t b = ipod_track_add_from(device.ipod, (local / "song.mp3").c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The location is a folder F00 to F19 and a four-letter upper-case name, and it keeps the
  // source's extension.
  std::regex location(":iPod_Control:Music:F[01][0-9]:[A-Z]{4}\\.mp3");
  EXPECT_TRUE(std::regex_match(text_of(a, IPOD_LOCATION), location)) << text_of(a, IPOD_LOCATION);
  EXPECT_NE(text_of(a, IPOD_LOCATION), text_of(b, IPOD_LOCATION));
  EXPECT_EQ(read_file(text_of(a, IPOD_FULL_PATH)), file);
  EXPECT_EQ(read_file(text_of(b, IPOD_FULL_PATH)), file);
  EXPECT_EQ(text_of(a, IPOD_TITLE), "Imported");
  EXPECT_EQ(text_of(a, IPOD_ALBUM), "An Album");
  // 200 frames of 1152 samples at 44100 Hz give 230400000 / 44100 = 5224 ms, because integer
  // division drops the fraction.
  EXPECT_EQ(ipod_track_get_attribute(a, IPOD_TRACK_LENGTH), 200u * 1152000 / 44100);
  EXPECT_EQ(ipod_track_count(device.ipod), 2u);
  ipod_track_free(a);
  ipod_track_free(b);
}

TEST_F(AddFrom, AnUntitledFileIsNamedAfterItself) {
  make_dirs(local / "album.v2");
  write_file(local / "My Song.mp3", mp3_frames(Frame{}, 20));
  write_file(local / "album.v2/untitled", mp3_frames(Frame{}, 20));
  ipod_track_t named = ipod_track_add_from(device.ipod, (local / "My Song.mp3").c_str());
  // No extension (the dot is the folder's): taken as MP3.
  ipod_track_t bare = ipod_track_add_from(device.ipod, (local / "album.v2/untitled").c_str());
  ASSERT_NE(named, nullptr);
  ASSERT_NE(bare, nullptr);
  // Without a title tag, the file's whole name becomes the title, extension included.
  EXPECT_EQ(text_of(named, IPOD_TITLE), "My Song.mp3");
  EXPECT_EQ(text_of(bare, IPOD_TITLE), "untitled");
  EXPECT_EQ(text_of(bare, IPOD_LOCATION).substr(text_of(bare, IPOD_LOCATION).size() - 4), ".mp3");
  ipod_track_free(named);
  ipod_track_free(bare);
}

TEST_F(AddFrom, AnMpeg4File) {
  Bytes moov = box("moov", mvhd(0, 1000, 2000) + audio_track("mp4a", 48000) +
                               ilst_in_udta(data_item("\xA9nam", 1, text_bytes("AAC song"))));
  // The mdat box holds 32000 bytes for a movie of 2000 units at 1000 per second, which is two
  // seconds.
  write_file(local / "a.m4a", box("ftyp", text_bytes("M4A ")) + moov + box("mdat", zeros(32000)));
  ipod_track_t t = ipod_track_add_from(device.ipod, (local / "a.m4a").c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(text_of(t, IPOD_TITLE), "AAC song");
  EXPECT_EQ(text_of(t, IPOD_FILETYPE), "AAC audio file");
  EXPECT_EQ(text_of(t, IPOD_LOCATION).substr(text_of(t, IPOD_LOCATION).size() - 4), ".m4a");
  // 125 matches 32000 bytes over 2 s counted in kilobits of 1024: 32000 * 8 / 2 / 1024 = 125.
  EXPECT_EQ(ipod_track_get_attribute(t, IPOD_TRACK_BITRATE), 125u);
  ipod_track_free(t);
}

TEST_F(AddFrom, RefusedFilesLeaveNoTrackAndNoFile) {
  write_file(local / "sound.wav", zeros(100));
  // An upper-case .MP3 is refused like an unknown extension, so the extension check is
  // case-sensitive.
  write_file(local / "loud.MP3", mp3_frames(Frame{}, 5));
  write_file(local / "song.ogg", zeros(100));
  write_file(local / "text.mp3", text_bytes("not audio at all"));
  write_file(local / "text.m4a", text_bytes("not audio at all"));
  // A folder with an audio extension passes the extension check and then fails when the MP3
  // importer tries to open it.
  make_dirs(local / "folder.mp3");
  struct Case {
    std::string name, message;
  } cases[] = {
      {"sound.wav", "ipod_track_add_from(): WAV files are not imported: " + local / "sound.wav" + "\n"},
      {"missing.wav", "ipod_track_add_from_wav(): Cannot open file " + local / "missing.wav" + "\n"},
      {"loud.MP3", "ipod_track_add_from(): Unrecognized file extension for " + local / "loud.MP3" + "\n"},
      {"song.ogg", "ipod_track_add_from(): Unrecognized file extension for " + local / "song.ogg" + "\n"},
      {"missing.mp3", "ipod_track_add_from_mp3(): Cannot open file " + local / "missing.mp3" + "\n"},
      {"missing.m4a", "ipod_track_add_from_m4a(): Cannot open file " + local / "missing.m4a" + "\n"},
      {"folder.mp3", "ipod_track_add_from_mp3(): Cannot open file " + local / "folder.mp3" + "\n"},
      {"text.mp3", "ipod_track_add_from(): No audio found in " + local / "text.mp3" + "\n"},
      {"text.m4a", "ipod_track_add_from(): No audio found in " + local / "text.m4a" + "\n"},
  };
  for (const Case &c : cases) {
    // Messages are cleared for each case, so the expected message must come from this case's call.
    errors.messages.clear();
    EXPECT_EQ(ipod_track_add_from(device.ipod, (local / c.name).c_str()), nullptr) << c.name;
    EXPECT_TRUE(errors.contains(c.message)) << c.name << ": " << (errors.messages.empty() ? "" : errors.messages[0]);
    // No refusal may leave a partly made track in the library.
    EXPECT_EQ(ipod_track_count(device.ipod), 0u) << c.name;
  }
  // After all nine cases, no file has been written into the music folders either.
  EXPECT_EQ(music_files(device), 0u);
}

TEST_F(AddFrom, AFailedCopyRemovesTheTrackAgain) {
  // As with no_folders below, a Device built with 0 starts without a music folder; this one is
  // given a single folder by hand.
  Device broken(0);
  // The only music folder is a link out of the device, never followed.
  make_dirs(broken.dir / "iPod_Control/Music");
  // F00 is a symlink to /proc. The upload refuses to reach a folder through it, and the track
  // already added is taken out again.
  std::filesystem::create_directory_symlink("/proc", broken.dir / "iPod_Control/Music/F00");
  write_file(local / "song.mp3", tagged_mp3());
  EXPECT_EQ(ipod_track_add_from(broken.ipod, (local / "song.mp3").c_str()), nullptr);
  EXPECT_TRUE(errors.contains("ipod_track_upload(): Can't reach the folder of :iPod_Control:Music:F00:"));
  EXPECT_EQ(ipod_track_count(broken.ipod), 0u);

  // With no music folder at all, the import fails and the track count again stays at zero.
  Device no_folders(0);
  EXPECT_EQ(ipod_track_add_from(no_folders.ipod, (local / "song.mp3").c_str()), nullptr);
  EXPECT_EQ(ipod_track_count(no_folders.ipod), 0u);
  EXPECT_TRUE(errors.contains("No music folder"));
}

TEST_F(AddFrom, TheCopyHoldsTheSourceBytesWhereverTheParserRead) {
  Bytes moov = box("moov", mvhd(0, 1000, 2000) + audio_track("mp4a", 48000));
  // A file on another file system (a memory one where there is one): the
  // kernel cannot copy between them and the bytes go through memory.
  std::string elsewhere = "/dev/shm/ipod-add-from-" + std::to_string(getpid()) + ".mp3";
  struct stat shm, tmp;
  // The cross-file-system case runs in /dev/shm only when that folder exists on a different device
  // from the temporary folder. Otherwise the case imports a second local copy.
  bool other_file_system =
      stat("/dev/shm", &shm) == 0 && stat(local.path.c_str(), &tmp) == 0 && shm.st_dev != tmp.st_dev;
  // The cases differ in what the parser touches. One tag is read whole. A compressed ID3v2.2 tag
  // is skipped, so its bytes are copied unread. One MPEG-4 file has its movie box after 700000
  // bytes of media data, which the parser jumps over.
  struct Case {
    std::string name;
    Bytes bytes;
    std::string path;
  } cases[] = {
      {"picture read", mp3_with_picture(false), local / "read.mp3"},
      {"picture skipped", mp3_with_picture(true), local / "skipped.mp3"},
      {"movie after its data", box("ftyp", text_bytes("M4A ")) + box("mdat", pattern(700000, 3)) + moov,
       local / "late.m4a"},
      {"another file system", mp3_with_picture(true), other_file_system ? elsewhere : local / "again.mp3"},
  };
  for (const Case &c : cases) {
    write_file(c.path, c.bytes);
    ipod_track_t t = ipod_track_add_from(device.ipod, c.path.c_str());
    EXPECT_NE(t, nullptr) << c.name;
    if (!t) continue;
    EXPECT_GT(ipod_track_get_attribute(t, IPOD_TRACK_LENGTH), 0u) << c.name;
    // The stored size must be the source's full size, and the copy must hold the source's bytes
    // whichever ranges were read or passed over.
    EXPECT_EQ(ipod_track_get_attribute(t, IPOD_TRACK_SIZE), c.bytes.size()) << c.name;
    EXPECT_TRUE(read_file(text_of(t, IPOD_FULL_PATH)) == c.bytes) << c.name;
    ipod_track_free(t);
  }
  // When the local path was used, this file was never written; std::remove then fails and its
  // result is ignored.
  std::remove(elsewhere.c_str());
  // There is one file per case, four in all, so no import left a second file.
  EXPECT_EQ(music_files(device), std::size(cases));
}

TEST_F(AddFrom, AFullDiskFailsTheImportAndLeavesNothing) {
  write_file(local / "big.mp3", mp3_with_picture(true));
  write_file(local / "tail.mp3", mp3_frames(Frame{}, 1500) + id3v1("Tail", "", "", "", "", 1, 0));
  // Files may grow to 400 KB only: writes past that fail as on a full disk
  // (root too is held to this limit).
  struct rlimit saved;
  // The old limits are kept so they can be restored right after the two imports.
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = 400000;
  // Left at its default, SIGXFSZ would end the process on the first write past the limit. Ignored,
  // that write returns an error instead, and the copier must handle it.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The first fills the disk while a skipped range is copied, the second
  // while the parser's reads are copied.
  ipod_track_t big = ipod_track_add_from(device.ipod, (local / "big.mp3").c_str());
  // tail.mp3 is 1500 frames of 417 bytes (625500) plus a 128-byte ID3v1 tag, so its copy passes
  // 400000 bytes.
  ipod_track_t tail = ipod_track_add_from(device.ipod, (local / "tail.mp3").c_str());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(big, nullptr);
  EXPECT_EQ(tail, nullptr);
  // Each import produces exactly one write error message.
  EXPECT_EQ(errors.count("ipod_copy_file(): Can't write the track's file\n"), 2u);
  EXPECT_EQ(ipod_track_count(device.ipod), 0u);
  // Both partial copies have been removed from the music folders.
  EXPECT_EQ(music_files(device), 0u);
}

TEST_F(AddFrom, LibgpodReadsTheImportedTracks) {
  write_file(local / "one.mp3", tagged_mp3());
  // This is an ID3v2.4 tag with a UTF-8 title (encoding byte 3), genre "(80)", track "4/9", year
  // 1999 and a composer.
  Bytes v24 = id3v2_tag(4, id3v2_frame(4, "TIT2", Bytes{3} + text_bytes("\xE6\x97\xA5\xE6\x9C\xAC")) +
                               id3v2_text(4, "TCON", "(80)") + id3v2_text(4, "TRCK", "4/9") +
                               id3v2_text(4, "TDRC", "1999") + id3v2_text(4, "TCOM", "Composer"));
  Frame mpeg2;
  mpeg2.version = 2;
  // The dump is expected to show samplerate=22050 for these frames.
  mpeg2.rate_index = 8;
  write_file(local / "two.mp3", v24 + mp3_frames(mpeg2, 300));
  // gnre holds 18 as a 16-bit number and is expected to read as Rock. That is one more than the
  // ID3v1 genre 17 of tagged_mp3. In disk, the low half of be32(2) holds disc 2 and be16(3) holds
  // the total, giving disc=2/3.
  Bytes items = data_item("\xA9nam", 1, text_bytes("Quatre")) + data_item("\xA9" "ART", 1, text_bytes("Artiste")) +
                data_item("gnre", 0, be16(18)) + data_item("disk", 0, be32(2) + be16(3)) +
                data_item("\xA9" "cmt", 1, text_bytes("Remarque"));
  // The movie runs 441000 units at 44100 per second, ten seconds, hence length=10000. 160000 data
  // bytes over 10 s give 128000 bit/s, which is 125 in kilobits of 1024.
  write_file(local / "three.m4a", box("ftyp", text_bytes("M4A ")) +
                                      box("moov", mvhd(0, 44100, 441000) + audio_track("mp4a", 44100) + ilst_in_udta(items)) +
                                      box("mdat", zeros(160000)));
  for (const char *name : {"one.mp3", "two.mp3", "three.m4a"}) {
    ipod_track_t t = ipod_track_add_from(device.ipod, (local / name).c_str());
    ASSERT_NE(t, nullptr) << name;
    ipod_track_free(t);
  }
  // ipod_flush writes the iTunesDB that the libgpod helper then reads from the device folder.
  ASSERT_EQ(ipod_flush(device.ipod), 0);
  std::string ours = dump_library(device.ipod);
  std::string theirs = shell(std::string(GPOD_HELPER) + " dump " + device.dir / "iPod_Control/iTunes/iTunesDB");
  // The library's own dump and libgpod's dump must match exactly, track for track.
  EXPECT_EQ(theirs, ours);
  // "number=3 " ends in a space, so a longer number that begins with 3 cannot match it.
  for (const char *expected :
       {"title=Imported", "artist=Some Artist", "album=An Album", "genre=Rock", "year=2004", "number=3 ",
        "title=\xE6\x97\xA5\xE6\x9C\xAC", "genre=Folk", "composer=Composer", "number=4 total=9 year=1999",
        "samplerate=22050", "title=Quatre", "genre=Rock filetype=AAC audio file comment=Remarque", "disc=2/3",
        "length=10000", "bitrate=125", "filetype=MPEG audio file"})
    EXPECT_NE(theirs.find(expected), std::string::npos) << expected << "\n" << theirs;
}

// A source that another program shortens or lengthens while it is being
// imported: the copy is not taken for the whole file.
TEST_F(AddFrom, ASourceChangedInSizeMidwayFailsTheCopy) {
  // One million patterned bytes; the stream reads the first 200000 before the source changes size.
  const Bytes source = pattern(1000000, 4);
  struct Case {
    const char *name;
    long new_size;  // -1: left as it is
  } cases[] = {{"unchanged", -1}, {"shortened", 300000}, {"lengthened", 1500000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string from = local / "source.mp3", to = local / "copy.mp3";
    write_file(from, source);
    FILE *in = fopen(from.c_str(), "rb");
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(in && out >= 0);
    int result;
    {
      // The copier gets the descriptor behind the same FILE that the stream reads. follow() ties
      // the copier to that stream, so the parser's reads feed the copy.
      ipod_import_copy copy(fileno(in), out);
      ipod_io_t stream = ipod_io_file_new(in);
      copy.follow(stream);
      Bytes start(200000);
      EXPECT_EQ(ipod_io_read_all(stream, start.data(), (uint32_t)start.size()), start.size());
      if (c.new_size >= 0) {
        Bytes changed = source;
        // resize cuts the file down when shortening and appends bytes of value 7 when lengthening.
        // Either way, the size no longer matches the size the copy began with.
        changed.resize((size_t)c.new_size, 7);
        write_file(from, changed);
      }
      // finish returns 0 when the whole file was copied and -1 otherwise; the two names appear in
      // its error message.
      result = copy.finish("the source", "the copy");
      // The stream wraps in and is freed first. The block then ends copy before fclose closes the
      // descriptor it was given.
      ipod_io_file_free(stream);
    }
    fclose(in);
    if (c.new_size < 0) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(read_file(to) == source);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(errors.contains("ipod_copy_file(): Can't read the source"));
    }
  }
}

}  // namespace
