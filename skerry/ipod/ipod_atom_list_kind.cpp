/*
 * Implements the two list kinds, "mhlt" and "mhlp". They share one data layout and every operation
 * except read and write, which differ only in the tag they pass down. Reading checks the list
 * header against the stream, then hands the children to ipod_atom_list_read. Writing puts a
 * header, the child count and padding before the children. Freeing and copying act on the whole
 * child list.
 */
#include "ipod_atom_list_kind.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhlt.h"
#include "ipod_error.h"
#include "ipod_memory.h"

// Both kinds keep the same record: one list of children.
namespace {

struct list_data {
  ipod_atom_list children;
  uint32_t tag;
};

void list_init(uint32_t, void *data) {
  auto *d = static_cast<list_data *>(data);
  // Creates the list only when it is missing, since ipod_atom_new_list_kind normally has already
  // made it.
  if (!d->children) d->children = ipod_atom_list_new();
}

void list_free(void *data) {
  auto *d = static_cast<list_data *>(data);
  if (d->children) {
    ipod_atom_list_remove_and_free_all(d->children);
    ipod_atom_list_free(d->children);
  }
  // The kind's free owns the data block, so it releases the block as well as the children.
  ipod_memory_free(d);
}

int list_read(ipod_io_t io, uint32_t version, void *data, uint32_t tag) {
  auto *d = static_cast<list_data *>(data);
  // The tag was already consumed by ipod_atom_read_next, so the atom starts four bytes back.
  uint32_t start = ipod_io_tell(io) - 4;
  uint32_t header_end = ipod_io_get_list_header(io);
  uint32_t count = ipod_io_getul(io);
  uint32_t length = ipod_io_length(io);
  // Each child takes at least 12 bytes, so count is bounded by the bytes after the header: with
  // header_end 92 in a 1000-byte stream, at most 75 children are accepted. header_end must also
  // lie at least 12 bytes past start and inside the stream.
  if (header_end < start + 12 || header_end > length || count > (length - header_end) / 12) {
    ipod_error("ipod_atom_read_%s(): Bad list header at offset %lu\n", ipod_tag_str(tag), (unsigned long)start);
    return -1;
  }
  ipod_io_seek(io, header_end);
  return ipod_atom_list_read(d->children, count, io, version);
}

int mhlt_read(ipod_io_t io, uint32_t version, void *data) { return list_read(io, version, data, IPOD_TAG_MHLT); }
int mhlp_read(ipod_io_t io, uint32_t version, void *data) { return list_read(io, version, data, IPOD_TAG_MHLP); }

void list_prepare_to_write(ipod_atom root, uint32_t version, void *data) {
  ipod_atom_list_prepare_to_write(static_cast<list_data *>(data)->children, root, version);
}

void list_write(ipod_io_t io, uint32_t version, void *data, uint32_t tag) {
  auto *d = static_cast<list_data *>(data);
  uint32_t start = ipod_io_put_list_header(io, tag, IPOD_LIST_HEADER_SIZE);
  ipod_io_putul(io, ipod_atom_list_length(d->children));
  // Pads the header out to IPOD_LIST_HEADER_SIZE after the count, so the children start where the
  // header says.
  ipod_io_put_pad(io, start, IPOD_LIST_HEADER_SIZE);
  ipod_atom_list_write(d->children, io, version);
}

void mhlt_write(ipod_io_t io, uint32_t version, void *data) { list_write(io, version, data, IPOD_TAG_MHLT); }
void mhlp_write(ipod_io_t io, uint32_t version, void *data) { list_write(io, version, data, IPOD_TAG_MHLP); }

void *list_copy(void *data) {
  auto *d = static_cast<list_data *>(data);
  auto *c = static_cast<list_data *>(ipod_memory_alloc(sizeof(list_data)));
  if (!c) return nullptr;
  c->tag = d->tag;
  c->children = ipod_atom_list_copy(d->children);
  if (!c->children) {
    ipod_memory_free(c);
    return nullptr;
  }
  return c;
}

const ipod_atom_kind track_list_kind = {list_init, list_free, mhlt_read, list_prepare_to_write, mhlt_write, list_copy};
const ipod_atom_kind playlist_list_kind = {list_init, list_free, mhlp_read, list_prepare_to_write, mhlp_write,
                                           list_copy};

}  // namespace

ipod_atom ipod_atom_new_list_kind(uint32_t tag) {
  // Any tag other than "mhlt" gets the playlist list kind.
  bool tracks = tag == IPOD_TAG_MHLT;
  ipod_atom atom = ipod_atom_new_of_kind(tag, tracks ? &track_list_kind : &playlist_list_kind, sizeof(list_data));
  if (!atom) return nullptr;
  auto *d = static_cast<list_data *>(atom->data);
  d->children = ipod_atom_list_new();
  if (!d->children) {
    ipod_atom_free(atom);
    return nullptr;
  }
  return atom;
}
