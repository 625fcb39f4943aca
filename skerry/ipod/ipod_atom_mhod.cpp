/*
 * Reads, writes, copies and frees mhod data objects, whose body is chosen by the type word: UTF-16
 * text with a 16-byte sub-header, a library index of 32-bit positions, or raw bytes kept as read,
 * while type 0 has no body. The kind table near the end hands these callbacks to the generic atom
 * code, which calls init on a fresh object, read to fill it from a stream, prepare_to_write before
 * write, and copy or free later. prepare_to_write passes a library index to
 * ipod_library_index_rebuild with the root, so its positions are made again just before writing.
 * Public helpers build and edit text objects, and check or build objects held as plain bytes
 * without making atoms.
 */
#include "ipod_atom_mhod.h"
#include "ipod_atom_kind.h"
#include "ipod_error.h"
#include "ipod_library_index.h"
#include "ipod_memory.h"

#include <cstring>

// The tag, header size, total size, type and the two kept words: six 32-bit words, which
// mhod_write emits and mhod_read passes to the extent check as its header size.
static const uint32_t mhod_header_size = 24;

// Types 1-14 and 18-49 carry text; with type_is_raw and type 52 for the index, every type value
// except 0 has a body.
int ipod_atom_mhod_type_is_string(uint32_t type) {
  return (type >= 1 && type <= 14) || (type >= 18 && type <= 49);
}

int ipod_atom_mhod_type_is_raw(uint32_t type) {
  return type == 15 || type == 16 || type == 17 || type == 50 || type == 51 || type >= 53;
}

// Picks the union member to free from d->type, so it must run while type still names the body that
// was allocated; the body is zeroed afterwards, leaving null pointers and a zero length.
static void free_body(ipod_atom_mhod_struct *d) {
  if (ipod_atom_mhod_type_is_string(d->type))
    ipod_memory_free(d->body.string.text);
  else if (d->type == IPOD_MHOD_LIBRARY_INDEX)
    ipod_memory_free(d->body.library_index.positions);
  else if (ipod_atom_mhod_type_is_raw(d->type))
    ipod_memory_free(d->body.raw.bytes);
  std::memset(&d->body, 0, sizeof d->body);
}

// Zeroing gives type 0, no body and null pointers, which free_body then leaves alone.
static void mhod_init(uint32_t, void *data) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(data);
  std::memset(d, 0, sizeof *d);
}

static void mhod_free(void *data) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(data);
  free_body(d);
  ipod_memory_free(d);
}

// UTF-16 text is kept as units in host order; the bytes on disk are
// little-endian. An odd byte count keeps its last byte in the low half of the
// last unit so that the text is written back unchanged.
static uint16_t *read_units(ipod_io_t io, uint32_t n) {
  // Rounds the byte count up to whole units: n = 5 allocates 6 bytes (three units), and n = 0
  // still allocates a 1-byte block.
  uint16_t *u = static_cast<uint16_t *>(ipod_memory_alloc(n ? (n + 1) / 2 * 2 : 1));
  if (!u) return nullptr;
  // Clears the last unit before an odd-length read, so the byte the read does not reach is zero:
  // for n = 5, the sixth byte.
  if (n & 1) u[n / 2] = 0;
  if (ipod_io_read_all(io, u, n) != n) {
    ipod_memory_free(u);
    return nullptr;
  }
  // The bytes are little-endian; on a big-endian host the units are turned.
  const uint16_t probe = 1;
  // A big-endian host stores the low byte of 1 at the higher address; there each unit is swapped,
  // which also moves an odd last byte, read into the high half, down into the low half.
  if (*reinterpret_cast<const unsigned char *>(&probe) == 0)
    for (uint32_t i = 0; i < (n + 1) / 2; i++) u[i] = (uint16_t)((u[i] >> 8) | (u[i] << 8));
  return u;
}

// Writes n bytes little-endian from host-order units through a 512-byte buffer: byte k is the low
// half of unit k/2 when k is even and the high half when k is odd, so for n = 5 the last byte
// comes from the low half of unit 2, matching read_units.
static void write_units(ipod_io_t io, const uint16_t *u, uint32_t n) {
  unsigned char buffer[512];
  uint32_t done = 0;
  while (done < n) {
    uint32_t chunk = n - done < sizeof buffer ? n - done : (uint32_t)sizeof buffer;
    for (uint32_t i = 0; i < chunk; i++) {
      uint32_t k = done + i;
      buffer[i] = (unsigned char)(k & 1 ? u[k / 2] >> 8 : u[k / 2]);
    }
    ipod_io_write(io, buffer, chunk, nullptr);
    done += chunk;
  }
}

static int bad(uint32_t start) {
  ipod_error("ipod_atom_read_mhod(): Bad data object at offset %lu\n", (unsigned long)start);
  return -1;
}

static int mhod_read(ipod_io_t io, uint32_t, void *data) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(data);
  // The stream stands just past the four-byte tag, so the object began four bytes back.
  uint32_t start = ipod_io_tell(io) - 4;
  uint32_t header_end, atom_end;
  ipod_io_get_simple_header(io, &header_end, &atom_end);
  if (ipod_atom_check_extent(io, IPOD_TAG_MHOD, start, header_end, atom_end, mhod_header_size) != 0)
    return -1;
  unsigned char head[12];
  if (ipod_io_read_all(io, head, 12) != 12) return bad(start);
  // Freed only now, and before type is replaced, so the old body is released by its own type; a
  // failed header read returns before this and leaves the object as it was.
  free_body(d);
  d->type = ipod_le32(head);
  d->unk0 = ipod_le32(head + 4);
  d->unk1 = ipod_le32(head + 8);
  // Skips any header bytes past the 24 known ones; room is then the size of the body.
  ipod_io_seek(io, header_end);
  uint32_t room = atom_end - header_end;
  if (ipod_atom_mhod_type_is_string(d->type)) {
    unsigned char b[16];
    if (room < 16 || ipod_io_read_all(io, b, 16) != 16) return bad(start);
    ipod_atom_mhod_string_struct &s = d->body.string;
    s.position = ipod_le32(b);
    s.length = ipod_le32(b + 4);
    s.unk0 = ipod_le32(b + 8);
    s.unk1 = ipod_le32(b + 12);
    // Checked against the body left after the sub-header: with room 40, at most 24 text bytes are
    // accepted.
    if (s.length > room - 16) return bad(start);
    s.text = read_units(io, s.length);
    if (!s.text) return bad(start);
  } else if (d->type == IPOD_MHOD_LIBRARY_INDEX) {
    ipod_atom_mhod_library_index_struct &x = d->body.library_index;
    // The index sub-header is 48 bytes (sort field, count, 40 skipped bytes), and count is capped
    // by what fits after it: room 60 allows 3 positions.
    if (room < 48) return bad(start);
    x.sort_field = ipod_io_getul(io);
    uint32_t count = ipod_io_getul(io);
    if (count > (room - 48) / 4) return bad(start);
    ipod_io_skip(io, 40);
    // Read straight into the positions and put into host order in place (an
    // index holds a word per track, several of them per database).
    x.positions = static_cast<uint32_t *>(ipod_memory_alloc(count ? count * 4 : 1));
    if (!x.positions || ipod_io_read_all(io, x.positions, count * 4) != count * 4) return bad(start);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(x.positions);
    for (uint32_t i = 0; i < count; i++) x.positions[i] = ipod_le32(bytes + 4 * i);
    x.count = count;
  } else if (ipod_atom_mhod_type_is_raw(d->type)) {
    // Raw types keep their whole body, to be written back byte for byte.
    d->body.raw.bytes = ipod_io_read_block(io, room);
    if (!d->body.raw.bytes) return bad(start);
    d->body.raw.length = room;
  }
  // Bytes after the text or index, up to the recorded size, are skipped; they are neither kept nor
  // written back.
  ipod_io_seek(io, atom_end);
  return 0;
}

static void mhod_prepare_to_write(ipod_atom root, uint32_t, void *data) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(data);
  if (d->type != IPOD_MHOD_LIBRARY_INDEX) return;
  ipod_library_index_rebuild(root, &d->body.library_index);
}

static void mhod_write(ipod_io_t io, uint32_t, void *data) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(data);
  // The returned start lets backpatch fill in the total size once the body is out.
  uint32_t start = ipod_io_put_simple_header(io, IPOD_TAG_MHOD, mhod_header_size);
  // The words of each kind go out in one stream call: a flush writes tens
  // of thousands of data objects.
  if (ipod_atom_mhod_type_is_string(d->type)) {
    const ipod_atom_mhod_string_struct &s = d->body.string;
    const uint32_t words[] = {d->type, d->unk0, d->unk1, s.position, s.length, s.unk0, s.unk1};
    ipod_io_putul_array(io, words, 7);
    write_units(io, s.text, s.length);
  } else if (d->type == IPOD_MHOD_LIBRARY_INDEX) {
    const ipod_atom_mhod_library_index_struct &x = d->body.library_index;
    // Fifteen words are the three type words plus the 48-byte index sub-header that read expects;
    // aggregate initialisation zeroes the last ten.
    const uint32_t words[15] = {d->type, d->unk0, d->unk1, x.sort_field, x.count};  // then ten zero words
    ipod_io_putul_array(io, words, 15);
    ipod_io_putul_array(io, x.positions, x.count);
  } else {
    const uint32_t words[] = {d->type, d->unk0, d->unk1};
    ipod_io_putul_array(io, words, 3);
    // Type 0 writes only its three header words.
    if (ipod_atom_mhod_type_is_raw(d->type)) ipod_io_write(io, d->body.raw.bytes, d->body.raw.length, nullptr);
  }
  ipod_io_backpatch(io, start);
}

// Copies the struct, then gives the copy its own buffer for whichever body the type names; on
// failure only the new struct is freed, since its pointers still belong to the original.
static void *mhod_copy(void *data) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(data);
  auto *c = static_cast<ipod_atom_mhod_struct *>(ipod_memory_alloc(sizeof *d));
  if (!c) return nullptr;
  *c = *d;
  bool ok = true;
  if (ipod_atom_mhod_type_is_string(d->type)) {
    // The same rounded size that read_units allocates, so an odd last byte is carried over.
    c->body.string.text = static_cast<uint16_t *>(ipod_memory_dup(d->body.string.text, (d->body.string.length + 1) / 2 * 2));
    ok = c->body.string.text != nullptr;
  } else if (d->type == IPOD_MHOD_LIBRARY_INDEX) {
    c->body.library_index.positions = static_cast<uint32_t *>(
        ipod_memory_dup(d->body.library_index.positions, d->body.library_index.count * 4));
    ok = c->body.library_index.positions != nullptr;
  } else if (ipod_atom_mhod_type_is_raw(d->type)) {
    c->body.raw.bytes = static_cast<unsigned char *>(ipod_memory_dup(d->body.raw.bytes, d->body.raw.length));
    ok = c->body.raw.bytes != nullptr;
  }
  if (!ok) {
    ipod_memory_free(c);
    return nullptr;
  }
  return c;
}

static const ipod_atom_kind kind = {mhod_init, mhod_free, mhod_read, mhod_prepare_to_write, mhod_write, mhod_copy};

ipod_atom ipod_atom_new_mhod(void) {
  return ipod_atom_new_of_kind(IPOD_TAG_MHOD, &kind, sizeof(ipod_atom_mhod_struct));
}

uint32_t ipod_atom_mhod_type(ipod_atom mhod) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(ipod_atom_data_of(mhod, IPOD_TAG_MHOD));
  return d ? d->type : 0;
}

// Position starts at 1, as for new texts; the one-byte placeholder is what string_set frees when
// it swaps in the converted text, and any failure frees the whole atom.
ipod_atom ipod_atom_new_mhod_string(uint32_t type, const char *text) {
  ipod_atom atom = ipod_atom_new_for_tag(IPOD_TAG_MHOD, 0);
  if (!atom) return nullptr;
  auto *d = static_cast<ipod_atom_mhod_struct *>(atom->data);
  d->type = type;
  d->body.string.position = 1;
  d->body.string.text = static_cast<uint16_t *>(ipod_memory_alloc(1));
  if (!d->body.string.text) {
    ipod_atom_free(atom);
    return nullptr;
  }
  if (ipod_atom_mhod_string_set(atom, text ? text : "") != 0) {
    ipod_atom_free(atom);
    return nullptr;
  }
  return atom;
}

// Returns the cleared or new string, left empty for a non-text object or a failed conversion; only
// length / 2 whole units are converted, so an odd last byte is left out (length 7 converts 3
// units).
ipod_string ipod_atom_mhod_string_get(ipod_atom mhod, ipod_string s) {
  s = s ? ipod_string_zero(s) : ipod_string_new();
  auto *d = static_cast<ipod_atom_mhod_struct *>(ipod_atom_data_of(mhod, IPOD_TAG_MHOD));
  if (!d || !ipod_atom_mhod_type_is_string(d->type) || !s) return s;
  const ipod_atom_mhod_string_struct &str = d->body.string;
  // Converted into a block of its own first: a failed resize then leaves the
  // caller's string empty instead of overrunning it.
  char *text = ipod_string_utf8_from_utf16(str.text, str.length / 2);
  if (!text) return s;
  s = ipod_string_set(s, text);
  ipod_memory_free(text);
  return s;
}

// Measures the text in UTF-16 units, converts into a fresh block and only then swaps it in, so the
// old text survives a failed allocation; length is stored in bytes, twice the units written.
int ipod_atom_mhod_string_set(ipod_atom mhod, const char *text) {
  auto *d = static_cast<ipod_atom_mhod_struct *>(ipod_atom_data_of(mhod, IPOD_TAG_MHOD));
  if (!d || !ipod_atom_mhod_type_is_string(d->type)) return -1;
  if (!text) return 0;  // nothing to store
  size_t room = ipod_string_utf8_to_utf16_length(text);
  uint16_t *u = static_cast<uint16_t *>(ipod_memory_alloc(room ? room * 2 : 1));
  if (!u) {
    ipod_error("ipod_atom_mhod_string_set(): Cannot allocate text\n");
    return -1;
  }
  size_t written = ipod_string_utf8_to_utf16(text, u, room);
  ipod_memory_free(d->body.string.text);
  d->body.string.text = u;
  d->body.string.length = (uint32_t)(2 * written);
  return 0;
}

ipod_atom ipod_atom_new_mhod_url(uint32_t, const char *) {
  ipod_error("ipod_atom_new_mhod_url(): Not yet implemented\n");
  return nullptr;
}

ipod_string ipod_atom_mhod_url_get(ipod_atom, ipod_string s) {
  ipod_error("ipod_atom_mhod_url_get(): Not yet implemented\n");
  return s;
}

void ipod_atom_mhod_url_set(ipod_atom, const char *) {
  ipod_error("ipod_atom_mhod_url_set(): Not yet implemented\n");
}

// The one-byte block stands in for an empty positions array, as read allocates for a count of 0.
ipod_atom ipod_atom_new_mhod_library_index(uint32_t sort_field) {
  ipod_atom atom = ipod_atom_new_for_tag(IPOD_TAG_MHOD, 0);
  if (!atom) return nullptr;
  auto *d = static_cast<ipod_atom_mhod_struct *>(atom->data);
  d->type = IPOD_MHOD_LIBRARY_INDEX;
  d->body.library_index.sort_field = sort_field;
  d->body.library_index.positions = static_cast<uint32_t *>(ipod_memory_alloc(1));
  if (!d->body.library_index.positions) {
    ipod_atom_free(atom);
    return nullptr;
  }
  return atom;
}

int ipod_atom_mhod_library_index_compare(const ipod_atom_mhod_string_struct *a,
                                         const ipod_atom_mhod_string_struct *b) {
  // Orders two texts by their UTF-16 units, length / 2 of each.
  return ipod_string_compare_utf16(a->text, a->length / 2, b->text, b->length / 2);
}

// Applies mhod_read's checks to bytes already in memory: the tag, a header of at least 24 bytes, a
// total size between the header size and available, and for text and index types the length or
// count word at header + 4 against the room after the sub-header. Other types are checked only for
// their extent.
int ipod_atom_mhod_check_bytes(const unsigned char *b, uint32_t available, uint32_t *total) {
  if (available < mhod_header_size || std::memcmp(b, "mhod", 4) != 0) return -1;
  uint32_t header = ipod_le32(b + 4), size = ipod_le32(b + 8), type = ipod_le32(b + 12);
  if (header < mhod_header_size || size < header || size > available) return -1;
  uint32_t room = size - header;
  if (ipod_atom_mhod_type_is_string(type)) {
    if (room < 16 || ipod_le32(b + header + 4) > room - 16) return -1;
  } else if (type == IPOD_MHOD_LIBRARY_INDEX) {
    if (room < 48 || ipod_le32(b + header + 4) > (room - 48) / 4) return -1;
  }
  *total = size;
  return 0;
}

// Fills the 44-byte position object: header size 24, total 44, type 100, the position at offset
// 24, and zeros elsewhere, including both kept words.
void ipod_atom_mhod_position_bytes(unsigned char *b, uint32_t position) {
  std::memset(b, 0, IPOD_MHOD_POSITION_SIZE);
  std::memcpy(b, "mhod", 4);
  ipod_put_le32(b + 4, 24);
  ipod_put_le32(b + 8, IPOD_MHOD_POSITION_SIZE);
  ipod_put_le32(b + 12, IPOD_MHOD_POSITION);
  ipod_put_le32(b + 24, position);
}

void ipod_atom_mhod_write_position(ipod_io_t io, uint32_t position) {
  unsigned char b[IPOD_MHOD_POSITION_SIZE];
  ipod_atom_mhod_position_bytes(b, position);
  ipod_io_write(io, b, IPOD_MHOD_POSITION_SIZE, nullptr);
}
