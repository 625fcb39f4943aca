// Writes small seed inputs for the fuzz targets, made by the tests' own
// builders:  fuzz_seeds <folder>  makes <folder>/<target>/seed-N.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "ipod.h"
#include "ipod_atom.h"
#include "ipod_atom_kind.h"
#include "ipod_io_memory.h"
#include "sample_disk.h"
#include "sample_firmware.h"

namespace fs = std::filesystem;

// Creates folder/target and writes the raw bytes as seed-n, overwriting any seed with the same
// number.
static void put(const fs::path &folder, const std::string &target, int n, const Bytes &bytes) {
  fs::create_directories(folder / target);
  std::ofstream(folder / target / ("seed-" + std::to_string(n)), std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

static Bytes file_bytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty result.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

static void quiet(void *, const char *, va_list) {}

// A database of a few tracks and a playlist, written by the library.
static Bytes database() {
  // mkdtemp fills in the X's and creates a folder with a unique name. The database is later read
  // back from iPod_Control/iTunes/iTunesDB inside it.
  char pattern[] = "/tmp/fuzz-seed-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  fs::create_directories(dir / "iPod_Control/iTunes");
  ipod_t ipod = ipod_new(dir.c_str());
  const char *titles[] = {"One", "Deux \xc3\xa9t\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"};
  // Each pass adds one track and one new playlist holding a single item that points at that
  // track's ID. The lengths set are 0, 1000 and 2000.
  for (int i = 0; i < 3; i++) {
    ipod_track_t t = ipod_track_add(ipod);
    ipod_track_set_text(t, IPOD_TITLE, titles[i]);
    ipod_track_set_text(t, IPOD_ARTIST, "Artist");
    ipod_track_set_text(t, IPOD_ALBUM, "Album");
    ipod_track_set_text(t, IPOD_LOCATION, ":iPod_Control:Music:F00:ABCD.mp3");
    ipod_track_set_attribute(t, IPOD_TRACK_LENGTH, 1000u * (uint32_t)i);
    ipod_playlist_t p = ipod_playlist_add(ipod);
    ipod_track_item_t item = ipod_track_item_add(p);
    ipod_track_item_set_attribute(item, IPOD_TRACK_ITEM_TRACK_ID, ipod_track_get_attribute(t, IPOD_TRACK_ID));
    ipod_track_item_free(item);
    ipod_playlist_free(p);
    ipod_track_free(t);
  }
  ipod_flush(ipod);
  ipod_free(ipod);
  // The file is read only after flush and free, and then the temporary folder is removed.
  Bytes bytes = file_bytes(dir / "iPod_Control/iTunes/iTunesDB");
  fs::remove_all(dir);
  return bytes;
}

// The built-in presets, written as a presets file.
static Bytes presets() {
  // A fresh mqed atom, prepared and written into memory; its written bytes become the seed.
  ipod_atom root = ipod_atom_new_for_tag(IPOD_TAG_MQED, 0);
  ipod_io_t io = ipod_io_memory_new();
  ipod_atom_prepare_to_write(root, root, 0);
  ipod_atom_write(root, io, 0);
  auto *data = static_cast<unsigned char *>(ipod_io_memory_data(io));
  // The bytes are copied out of the io's buffer before ipod_io_memory_free.
  Bytes bytes(data, data + ipod_io_memory_size(io));
  ipod_io_memory_free(io);
  ipod_atom_free(root);
  return bytes;
}

// Wraps the text's bytes with data_item, passing 1 as its second argument.
static Bytes text_item(const std::string &type, const std::string &text) {
  return data_item(type, 1, text_bytes(text));
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  // Library error messages are silenced while the seeds are built.
  ipod_error_set_func(quiet, nullptr);
  fs::path folder = argv[1];
  put(folder, "database", 0, database());
  put(folder, "presets", 0, presets());

  // Eight frames are shared by the first two MP3 seeds. The seeds are an ID3v2.3 tag with title
  // and artist plus an ID3v1 trailer, an ID3v2.4 tag with a raw TIT2 frame and track "3/9", and an
  // ID3v2.2 tag with a three-letter frame ID before frames built from other Frame values.
  Bytes frames = mp3_frames(Frame{}, 8);
  put(folder, "mp3", 0, id3v2_tag(3, id3v2_text(3, "TIT2", "Title") + id3v2_text(3, "TPE1", "Artist")) + frames +
                            id3v1("Title", "Artist", "Album", "2004", "Comment", 3, 17));
  put(folder, "mp3", 1, id3v2_tag(4, id3v2_frame(4, "TIT2", Bytes{1, 0xFF, 0xFE, 'T', 0}) +
                                         id3v2_text(4, "TRCK", "3/9")) + frames);
  put(folder, "mp3", 2, id3v2_tag(2, id3v2_text(2, "TT2", "Old")) + mp3_frames(Frame{2, 3, 5, 1}, 8));

  // An ftyp box, then a moov holding a movie header, one 44100 audio track and the metadata items,
  // then a 64-byte zero mdat.
  Bytes ftyp = box("ftyp", text_bytes("M4A ") + be32(0) + text_bytes("M4A mp42isom"));
  Bytes items = text_item("\xA9nam", "Title") + text_item("\xA9" "ART", "Artist") + data_item("trkn", 0, zeros(8));
  put(folder, "m4a", 0,
      ftyp + box("moov", mvhd(0, 1000, 7300) + audio_track("mp4a", 44100) + ilst_in_udta(items)) +
          box("mdat", zeros(64)));

  using tarnwick::sample::makeFirmware;
  using tarnwick::sample::patternBytes;
  // One firmware per version, each with two images. The version minus 2 is put in front as the
  // first byte, which fuzz_firmware reduces modulo 8 to pick the image. The seeds are numbered 2
  // and 3.
  for (uint16_t version : {2, 3}) {
    Bytes fw = makeFirmware(version, {{"!ATA", 0x6F736F73, 0x10000000, 0x40, 0x123, patternBytes(600, 1)},
                                      {"!ATA", 0x1234, 0x10000000, 0, 0x5, patternBytes(300, 2)}});
    fw.insert(fw.begin(), (unsigned char)(version - 2));  // the image number
    put(folder, "firmware", version, fw);
  }

  // Small iPod disks: an MBR, a firmware partition holding a firmware, a
  // music partition; 512- and 2048-byte sectors, with and without a
  // resource image.
  int seed = 0;
  for (unsigned sectorSize : {512u, 2048u}) {
    for (uint16_t version : {2, 3}) {
      tarnwick::sample::DiskLayout layout;
      layout.sectorSize = sectorSize;
      layout.firmwareStart = 1;
      // A firmware partition of 51200 bytes: 100 sectors of 512 bytes, or 25 of 2048.
      layout.firmwareSectors = 51200 / sectorSize;
      layout.musicSectors = 2;
      std::vector<tarnwick::sample::SampleImage> images{
          {"!ATA", 0x6F736F73, 0x10000000, 0x40, 0x123, patternBytes(900, 1)},
          {"!ATA", 0x61757064, 0x10000000, 0, 0x5, patternBytes(300, 2)}};
      // Only version 3 disks get a third image.
      if (version == 3) images.push_back({"!ATA", 0x72737263, 0x11000000, 0, 0x5, patternBytes(200, 3)});
      // Seeds 0 to 3 are, in order, 512/v2, 512/v3, 2048/v2 and 2048/v3.
      put(folder, "partition", seed++, tarnwick::sample::makeDisk(layout, makeFirmware(version, images)));
    }
  }
  return 0;
}
