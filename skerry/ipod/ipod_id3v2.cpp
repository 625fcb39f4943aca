// ID3v2 tags: the whole tag is read into memory first, so that
// unsynchronisation can be undone before its frames are taken apart.
#include "ipod_id3v2.h"

#include <cstring>

#include "ipod_import_util.h"
#include "ipod_io_memory.h"
#include "ipod_music_tables.h"

namespace {

const uint32_t header_size = 10;

// ID3v2 frames this importer takes, by their ID3v2.2 and ID3v2.3/2.4 ids.
enum class Field { title, artist, album, composer, year, genre, track, disc };

struct FrameField {
  const char *v2;
  const char *v3;
  Field field;
};

const FrameField frame_fields[] = {
    {"TT2", "TIT2", Field::title},    {"TP1", "TPE1", Field::artist}, {"TAL", "TALB", Field::album},
    {"TCM", "TCOM", Field::composer}, {"TYE", "TYER", Field::year},   {"TCO", "TCON", Field::genre},
    {"TRK", "TRCK", Field::track},    {"TPA", "TPOS", Field::disc},
    // ID3v2.4 replaced the year by the recording time, which begins with it.
    {nullptr, "TDRC", Field::year},
};

const FrameField *field_of(const char *id, int version) {
  for (const FrameField &f : frame_fields) {
    const char *name = version == 2 ? f.v2 : f.v3;
    if (name && std::strcmp(name, id) == 0) return &f;
  }
  return nullptr;
}

void apply_field(ipod_track_t track, Field field, ipod_string text) {
  uint32_t first = 0, second = 0;
  switch (field) {
    case Field::title: ipod_import_set_text(track, IPOD_TITLE, text); return;
    case Field::artist: ipod_import_set_text(track, IPOD_ARTIST, text); return;
    case Field::album: ipod_import_set_text(track, IPOD_ALBUM, text); return;
    case Field::composer: ipod_import_set_text(track, IPOD_COMPOSER, text); return;
    case Field::year:
      first = ipod_music_year_of(text, std::strlen(text));
      if (first) ipod_track_set_attribute(track, IPOD_TRACK_YEAR, first);
      break;
    case Field::genre: ipod_import_set_genre_text(track, text); break;
    case Field::track:
      ipod_import_number_pair(text, &first, &second);
      ipod_track_set_attribute(track, IPOD_TRACK_NUMBER, first);
      ipod_track_set_attribute(track, IPOD_TRACK_TOTAL, second);
      break;
    case Field::disc:
      ipod_import_number_pair(text, &first, &second);
      ipod_track_set_attribute(track, IPOD_TRACK_DISC_NUMBER, first);
      ipod_track_set_attribute(track, IPOD_TRACK_DISC_TOTAL, second);
      break;
  }
  ipod_string_free(text);
}

uint32_t be32(const unsigned char *b) { return (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]; }
uint32_t syncsafe32(const unsigned char *b) {
  return (uint32_t)(b[0] & 0x7F) << 21 | (b[1] & 0x7F) << 14 | (b[2] & 0x7F) << 7 | (b[3] & 0x7F);
}

// Undoes unsynchronisation in place (every 0xFF 0x00 was 0xFF, the 0x00
// put in so that no false frame sync appears); returns the new length.
uint32_t resynchronise(unsigned char *b, uint32_t n) {
  uint32_t w = 0;
  for (uint32_t r = 0; r < n; r++) {
    b[w++] = b[r];
    if (b[r] == 0xFF && r + 1 < n && b[r + 1] == 0) r++;
  }
  return w;
}

bool is_frame_id(const unsigned char *b) {
  for (int i = 0; i < 4; i++)
    if (!((b[i] >= 'A' && b[i] <= 'Z') || (b[i] >= '0' && b[i] <= '9'))) return false;
  return true;
}

// Walks the frames of an ID3v2.4 tag reading the sizes one way: how many
// proper frames it meets, and whether it ends cleanly (at padding or at the
// tag's end) instead of in the middle of something.
struct Walk {
  int frames = 0;
  bool clean = false;
};

Walk walk_frames(const unsigned char *b, uint32_t n, bool plain) {
  Walk walk;
  uint64_t p = 0;
  while (p + header_size <= n) {
    if (b[p] == 0) {
      walk.clean = true;
      return walk;
    }
    if (!is_frame_id(b + p)) return walk;
    walk.frames++;
    // In 64 bits: a plain size near 4 GiB must not wrap the walk round.
    p += (uint64_t)header_size + (plain ? be32(b + p + 4) : syncsafe32(b + p + 4));
  }
  walk.clean = p == n;
  return walk;
}

// Some taggers wrote ID3v2.4 frame sizes as plain numbers instead of
// syncsafe ones; as readers of the standard do, the sizes are taken as
// plain when that reading finds more frames, or as many and ends cleanly
// where the syncsafe reading does not.
bool sizes_are_plain(const unsigned char *b, uint32_t n) {
  Walk syncsafe = walk_frames(b, n, false), plain = walk_frames(b, n, true);
  return plain.frames > syncsafe.frames || (plain.frames == syncsafe.frames && plain.clean && !syncsafe.clean);
}

void read_text_frame(ipod_track_t track, const FrameField &f, int major, const unsigned char *body, uint32_t size) {
  ipod_io_t io = ipod_io_memory_new_from_memory(body, size);
  if (!io) return;
  ipod_string text = ipod_mp3_scan_id3v2_text(io, major, size);
  ipod_io_memory_free(io);
  if (text) apply_field(track, f.field, text);
}

}  // namespace

uint32_t ipod_id3v2_read_tag(ipod_track_t track, ipod_io_t io, uint32_t start) {
  ipod_io_seek(io, start + 3);
  int major = ipod_io_getub(io);
  int revision = ipod_io_getub(io);
  int flags = ipod_io_getub(io);
  unsigned char size_bytes[4] = {};
  ipod_io_read_all(io, size_bytes, 4);
  uint32_t size = syncsafe32(size_bytes);
  uint32_t body = start + header_size;
  uint64_t end64 = (uint64_t)body + size;
  uint32_t end = end64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)end64;
  if (major < 2 || major > 4) {
    ipod_error("ipod_mp3_scan_id3v3(): Unsupported ID3v2 version (%d.%d)\n", major, revision);
    return end;
  }
  // In ID3v2.2 this flag marks a compressed tag, which cannot be read.
  if (major == 2 && (flags & 0x40)) return end;

  // The tag as far as the stream holds it.
  uint32_t length = ipod_io_length(io);
  uint32_t n = body < length ? min(size, length - body) : 0;
  ipod_import_block tag(n ? n : 1);
  if (!tag.data) {
    ipod_error("ipod_mp3_scan_id3v3(): Cannot allocate %lu bytes\n", (unsigned long)n);
    return end;
  }
  ipod_io_seek(io, body);
  n = ipod_io_read_all(io, tag.data, n);
  // ID3v2.2 and 2.3 unsynchronise the whole tag, 2.4 frame by frame.
  bool unsynchronised = (flags & 0x80) != 0;
  if (unsynchronised && major < 4) n = resynchronise(tag.data, n);

  uint32_t p = 0;
  if (flags & 0x40) {
    // The extended header's size counts itself in ID3v2.4 only.
    uint32_t extended = n < 4 ? n : major == 4 ? syncsafe32(tag.data) : be32(tag.data) + 4;
    p = extended < n ? extended : n;
  }
  uint32_t frame_header = major == 2 ? 6 : 10;
  bool plain = major == 4 && sizes_are_plain(tag.data + p, n - p);
  while ((uint64_t)p + frame_header <= n) {
    const unsigned char *h = tag.data + p;
    if (h[0] == 0) break;  // padding
    char id[5] = {};
    std::memcpy(id, h, major == 2 ? 3 : 4);
    uint32_t frame_size = major == 2 ? (uint32_t)h[3] << 16 | h[4] << 8 | h[5]
                          : major == 4 && !plain ? syncsafe32(h + 4)
                                                 : be32(h + 4);
    int frame_flags = major == 2 ? 0 : h[8] << 8 | h[9];
    uint32_t frame_body = p + frame_header;
    // A frame running past the tag is cut off; what follows it is lost.
    if ((uint64_t)frame_body + frame_size > n) break;
    p = frame_body + frame_size;
    const FrameField *f = field_of(id, major);
    // Compressed or encrypted frames are not read.
    bool unreadable = major == 3 ? (frame_flags & 0x00C0) != 0 : major == 4 && (frame_flags & 0x000C) != 0;
    if (!f || unreadable) continue;
    unsigned char *frame = tag.data + frame_body;
    uint32_t skip = 0;
    if (major == 3 && (frame_flags & 0x0020)) skip = 1;  // group id
    if (major == 4) {
      if (frame_flags & 0x0040) skip += 1;  // group id
      if (frame_flags & 0x0001) skip += 4;  // data length
    }
    if (skip > frame_size) continue;
    frame += skip;
    frame_size -= skip;
    if (major == 4 && (unsynchronised || (frame_flags & 0x0002))) frame_size = resynchronise(frame, frame_size);
    read_text_frame(track, *f, major, frame, frame_size);
  }
  return end;
}

ipod_string ipod_mp3_scan_id3v2_text(ipod_io_t io, int, uint32_t frame_size) {
  if (!io || frame_size == 0) return nullptr;
  int encoding = ipod_io_getb(io);
  if (encoding < 0 || encoding > 3) {
    ipod_error("ipod_mp3_scan_text(): Invalid text encoding %d\n", encoding);
    return nullptr;
  }
  // A size beyond the end of the stream reads what there is.
  uint32_t position = ipod_io_tell(io), length = ipod_io_length(io);
  uint32_t n = min(frame_size - 1, position < length ? length - position : 0);
  ipod_import_block block((size_t)n + 2);
  if (!block.data) {
    ipod_error("ipod_mp3_scan_text(): Cannot allocate %lu bytes\n", (unsigned long)n + 2);
    return nullptr;
  }
  uint32_t got = ipod_io_read_all(io, block.data, n);
  std::memset(block.data + got, 0, (size_t)n + 2 - got);
  const unsigned char *b = block.data;
  if (encoding == 0) return ipod_import_latin1_text(b, n);
  if (encoding == 3) {
    size_t length = strnlen(reinterpret_cast<const char *>(b), n);
    return ipod_string_new_from_array(reinterpret_cast<const char *>(b), length);
  }
  // UTF-16: with a byte-order mark (0xFE first for big-endian), or
  // big-endian without one.
  bool big_endian = encoding == 2 || (n >= 2 && b[0] == 0xFE);
  if (encoding == 1) {
    b += n >= 2 ? 2 : n;
    n = n >= 2 ? n - 2 : 0;
  }
  size_t count = n / 2;
  ipod_import_block units(count * 2 + 2);
  if (!units.data) return nullptr;
  uint16_t *u = reinterpret_cast<uint16_t *>(units.data);
  for (size_t i = 0; i < count; i++)
    u[i] = big_endian ? (uint16_t)(b[2 * i] << 8 | b[2 * i + 1]) : (uint16_t)(b[2 * i + 1] << 8 | b[2 * i]);
  return ipod_import_utf16_text(u, count);
}
