/*
 * Reads, writes, copies and edits "mhip" playlist item atoms, whose data is six little-endian
 * words at offsets 12 to 35 plus any header bytes past offset 76, kept as extra. The kind table
 * hooks these routines into the generic atom code, and ipod_atom_new_mhip makes atoms of that
 * kind. All writing goes through ipod_atom_mhip_write_fields, which from version 13 on nests a
 * position object holding the item's index. The byte-level functions let a playlist check, read
 * and compare items still lying in a file image without making atoms of them.
 */
#include "ipod_atom_mhip.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhod.h"
#include "ipod_error.h"
#include "ipod_memory.h"

#include <cstring>

namespace {

// Gives the atom's data when it is an mhip atom; the attribute functions treat a null result as an
// invalid atom.
ipod_atom_mhip_struct *item_data(ipod_atom atom) {
  return static_cast<ipod_atom_mhip_struct *>(ipod_atom_data_of(atom, IPOD_TAG_MHIP));
}

// Attributes 4000-4004 are words 1-5; 4100 is word 4 (4003) as Unix time.
int word_of(int attribute, bool *unix_time) {
  *unix_time = attribute == 4100;
  // 4100 reads and writes the same word as 4003, shifted between Unix and stored time.
  if (attribute == 4100) return 4;
  // For example, 4003 gives word 4, and anything outside 4000-4004 gives -1.
  if (attribute >= 4000 && attribute <= 4004) return attribute - 4000 + 1;
  return -1;
}

void mhip_init(uint32_t, void *data) {
  auto *d = static_cast<ipod_atom_mhip_struct *>(data);
  std::memset(d, 0, sizeof *d);
  d->words[0] = 1;
}

void mhip_free(void *data) {
  auto *d = static_cast<ipod_atom_mhip_struct *>(data);
  ipod_memory_free(d->extra);
  ipod_memory_free(d);
}

int mhip_read(ipod_io_t io, uint32_t, void *data) {
  auto *d = static_cast<ipod_atom_mhip_struct *>(data);
  // The tag has already been consumed, so the atom starts four bytes back.
  uint32_t start = ipod_io_tell(io) - 4;
  uint32_t header_end, atom_end;
  ipod_io_get_simple_header(io, &header_end, &atom_end);
  // The header must reach at least offset 36 so that all six words lie inside it.
  if (ipod_atom_check_extent(io, IPOD_TAG_MHIP, start, header_end, atom_end, 36) != 0) return -1;
  unsigned char b[24];
  if (ipod_io_read_all(io, b, 24) != 24) return -1;
  for (int i = 0; i < 6; i++) d->words[i] = ipod_le32(b + 4 * i);
  uint32_t header_size = header_end - start;
  if (header_size > IPOD_MHIP_HEADER_SIZE) {
    ipod_io_seek(io, start + IPOD_MHIP_HEADER_SIZE);
    d->extra = ipod_io_read_block(io, header_size - IPOD_MHIP_HEADER_SIZE);
    if (!d->extra) return -1;
    d->extra_length = header_size - IPOD_MHIP_HEADER_SIZE;
  }
  // Skipping to the atom's end passes over any nested position object, which is rebuilt from the
  // index at writing.
  ipod_io_seek(io, atom_end);
  return 0;
}

void mhip_prepare_to_write(ipod_atom, uint32_t, void *) {}

// An item written on its own is the first of its list; a playlist writes
// each item with its index (ipod_atom_mhip_write_at).
void mhip_write(ipod_io_t io, uint32_t version, void *data) {
  ipod_atom_mhip_write_fields(io, version, static_cast<ipod_atom_mhip_struct *>(data), 0);
}

void *mhip_copy(void *data) {
  auto *d = static_cast<ipod_atom_mhip_struct *>(data);
  auto *c = static_cast<ipod_atom_mhip_struct *>(ipod_memory_alloc(sizeof *d));
  if (!c) return nullptr;
  *c = *d;
  if (d->extra) {
    // The extra block is duplicated so that freeing the copy never frees the original's bytes.
    c->extra = static_cast<unsigned char *>(ipod_memory_dup(d->extra, d->extra_length));
    if (!c->extra) {
      ipod_memory_free(c);
      return nullptr;
    }
  }
  return c;
}

const ipod_atom_kind kind = {mhip_init, mhip_free, mhip_read, mhip_prepare_to_write, mhip_write, mhip_copy};

}  // namespace

int ipod_atom_mhip_check_bytes(const unsigned char *bytes, uint32_t available, uint32_t *total) {
  // The rules of reading an item atom, with the bytes' end as the stream's.
  if (available < 12 || std::memcmp(bytes, "mhip", 4) != 0) return -1;
  uint32_t header_size = ipod_le32(bytes + 4), size = ipod_le32(bytes + 8);
  // These are the same header and total size rules that mhip_read enforces through
  // ipod_atom_check_extent.
  if (header_size < 36 || size < header_size || size > available) return -1;
  *total = size;
  return 0;
}

void ipod_atom_mhip_fields_of_bytes(const unsigned char *bytes, ipod_atom_mhip_struct *fields) {
  for (int i = 0; i < 6; i++) fields->words[i] = ipod_le32(bytes + 12 + 4 * i);
  uint32_t header_size = ipod_le32(bytes + 4);
  bool longer = header_size > IPOD_MHIP_HEADER_SIZE;
  // The extra bytes are borrowed from the caller's buffer, not allocated.
  fields->extra = longer ? const_cast<unsigned char *>(bytes + IPOD_MHIP_HEADER_SIZE) : nullptr;
  fields->extra_length = longer ? header_size - IPOD_MHIP_HEADER_SIZE : 0;
}

uint32_t ipod_atom_mhip_written_size(const unsigned char *bytes, uint32_t available, uint32_t version,
                                     uint32_t index) {
  // An item without extra header bytes: its header, six words and zeros,
  // then the position object inside it (version 13 on) or after it.
  const uint32_t item = version > 12 ? IPOD_MHIP_HEADER_SIZE + IPOD_MHOD_POSITION_SIZE : IPOD_MHIP_HEADER_SIZE;
  const uint32_t size = IPOD_MHIP_HEADER_SIZE + IPOD_MHOD_POSITION_SIZE;
  static const unsigned char zeros[IPOD_MHIP_HEADER_SIZE - 36] = {0};
  // For version 12 the size field covers only the 76-byte header, with the position object
  // following it; from 13 on it also covers the position object. Either way the result spans both.
  if (available < size || std::memcmp(bytes, "mhip", 4) != 0 || ipod_le32(bytes + 4) != IPOD_MHIP_HEADER_SIZE ||
      ipod_le32(bytes + 8) != item || std::memcmp(bytes + 36, zeros, sizeof zeros) != 0)
    return 0;
  unsigned char position[IPOD_MHOD_POSITION_SIZE];
  ipod_atom_mhod_position_bytes(position, index);
  return std::memcmp(bytes + IPOD_MHIP_HEADER_SIZE, position, IPOD_MHOD_POSITION_SIZE) == 0 ? size : 0;
}

void ipod_atom_mhip_write_fields(ipod_io_t io, uint32_t version, const ipod_atom_mhip_struct *d, uint32_t index) {
  uint32_t start = ipod_io_put_simple_header(io, IPOD_TAG_MHIP, IPOD_MHIP_HEADER_SIZE + d->extra_length);
  // The buffer holds the header after the 12-byte tag and sizes: six words, then zeros up to
  // offset 76.
  unsigned char b[IPOD_MHIP_HEADER_SIZE - 12] = {0};
  for (int i = 0; i < 6; i++) ipod_put_le32(b + 4 * i, d->words[i]);
  ipod_io_write(io, b, sizeof b, nullptr);
  if (d->extra_length) ipod_io_write(io, d->extra, d->extra_length, nullptr);
  if (version > 12) ipod_atom_mhod_write_position(io, index);
  // The total size is patched once the optional position object has been written.
  ipod_io_backpatch(io, start);
}

void ipod_atom_mhip_write_at(ipod_atom item, ipod_io_t io, uint32_t version, uint32_t index) {
  const ipod_atom_mhip_struct *d = item_data(item);
  if (d) ipod_atom_mhip_write_fields(io, version, d, index);
}

ipod_atom ipod_atom_new_mhip(void) {
  return ipod_atom_new_of_kind(IPOD_TAG_MHIP, &kind, sizeof(ipod_atom_mhip_struct));
}

uint32_t ipod_atom_mhip_get_attribute(ipod_atom item, int attribute) {
  ipod_atom_mhip_struct *d = item_data(item);
  if (!d) {
    ipod_error("ipod_atom_mhip_get_attribute(): Invalid playlist atom\n");
    return 0;
  }
  bool unix_time;
  int w = word_of(attribute, &unix_time);
  if (w < 0) {
    ipod_error("ipod_atom_mhip_get_attribute(): Invalid tag %d\n", attribute);
    return 0;
  }
  // Unsigned subtraction, so a stored time below the offset wraps around.
  return unix_time ? d->words[w] - IPOD_MAC_TIME_OFFSET : d->words[w];
}

void ipod_atom_mhip_set_attribute(ipod_atom item, int attribute, uint32_t value) {
  ipod_atom_mhip_struct *d = item_data(item);
  if (!d) {
    ipod_error("ipod_atom_mhip_set_attribute(): Invalid playlist atom\n");
    return;
  }
  bool unix_time;
  int w = word_of(attribute, &unix_time);
  if (w < 0) {
    ipod_error("ipod_atom_mhip_set_attribute(): Invalid tag %d\n", attribute);
    return;
  }
  d->words[w] = unix_time ? value + IPOD_MAC_TIME_OFFSET : value;
}
