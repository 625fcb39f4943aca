/*
 * Reads, edits and writes mhyp playlists: seven header words exposed as attributes, a list of data
 * objects such as the type-1 text, and a list of items, each naming a track by attribute 4002.
 * When reading from a file image, items that pass the checks are not made into atoms but left as a
 * span of image bytes (the lazy fields), shared by copies and written back verbatim when their
 * bytes match what writing would give at the same version. Anything that needs item atoms calls
 * unpack_items first, which replaces the span with a real list. Before writing, prepare_to_write
 * adds missing tracks when word 0 is set and drops items that name no track.
 */
#include "ipod_atom_mhyp.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhbd.h"
#include "ipod_atom_mhip.h"
#include "ipod_atom_mhit.h"
#include "ipod_atom_mhod.h"
#include "ipod_error.h"
#include "ipod_id_set.h"
#include "ipod_image.h"
#include "ipod_io_memory.h"
#include "ipod_memory.h"

#include <cstring>
#include <initializer_list>

namespace {

ipod_atom_mhyp_struct *playlist_data(ipod_atom atom) {
  return static_cast<ipod_atom_mhyp_struct *>(ipod_atom_data_of(atom, IPOD_TAG_MHYP));
}

// Attributes 1000-1003 are words 0-3, 1004 is word 6, 1100 is word 1 as Unix time.
int word_of(int attribute, bool *unix_time) {
  *unix_time = attribute == 1100;
  if (attribute == 1100) return 1;
  if (attribute >= 1000 && attribute <= 1003) return attribute - 1000;
  if (attribute == 1004) return 6;
  return -1;
}

// Lets go of the file image the items lay in.
void drop_lazy_items(ipod_atom_mhyp_struct *d) {
  if (d->image) ipod_image_unref(d->image);
  d->image = nullptr;
  d->lazy_items = nullptr;
  d->lazy_length = d->lazy_count = 0;
  d->lazy_as_written = 0;
}

void free_lists(ipod_atom_mhyp_struct *d) {
  drop_lazy_items(d);
  for (ipod_atom_list list : {d->data_objects, d->items}) {
    if (!list) continue;
    ipod_atom_list_remove_and_free_all(list);
    ipod_atom_list_free(list);
  }
  d->data_objects = d->items = nullptr;
}

// Word 4, which no attribute reaches, starts at 1; lists that already exist are kept.
void mhyp_init(uint32_t, void *data) {
  auto *d = static_cast<ipod_atom_mhyp_struct *>(data);
  std::memset(d->words, 0, sizeof d->words);
  d->words[4] = 1;
  d->extra = nullptr;
  d->extra_length = 0;
  if (!d->data_objects) d->data_objects = ipod_atom_list_new();
  if (!d->items) d->items = ipod_atom_list_new();
}

void mhyp_free(void *data) {
  auto *d = static_cast<ipod_atom_mhyp_struct *>(data);
  free_lists(d);
  ipod_memory_free(d->extra);
  ipod_memory_free(d);
}

// Reads count items and the position objects that may follow each (older
// databases; they are made again when writing), up to end.
int read_items(ipod_atom_list items, uint32_t count, ipod_io_t io, uint32_t end, uint32_t version) {
  for (uint32_t i = 0; i < count; i++) {
    ipod_atom item = ipod_atom_read_next(io, version);
    if (!item) return -1;
    if (ipod_atom_list_append(items, item) != 0) {
      ipod_atom_free(item);
      return -1;
    }
    uint32_t p = ipod_io_tell(io);
    // Needs 12 bytes before end to peek; the stream is put back after reading the tag, so an atom
    // that is not an mhod is left for the next item.
    if (p + 12 <= end) {
      uint32_t tag = ipod_io_get4cc(io);
      ipod_io_seek(io, p);
      if (tag == IPOD_TAG_MHOD) {
        ipod_atom position = ipod_atom_read_next(io, version);
        if (!position) return -1;
        ipod_atom_free(position);
      }
    }
  }
  return 0;
}

// Steps over the item at *at of lazy item bytes and the position object that
// may follow it, as reading does; the item's bytes in *item. False when the
// bytes break a rule of reading.
bool next_lazy_item(const unsigned char *bytes, uint32_t length, uint32_t *at, const unsigned char **item) {
  uint32_t size = 0;
  if (ipod_atom_mhip_check_bytes(bytes + *at, length - *at, &size) != 0) return false;
  *item = bytes + *at;
  *at += size;
  // The following bytes count as a position object only when 12 bytes remain and the tag matches,
  // the same test read_items makes.
  if (*at + 12 <= length && std::memcmp(bytes + *at, "mhod", 4) == 0) {
    if (ipod_atom_mhod_check_bytes(bytes + *at, length - *at, &size) != 0) return false;
    *at += size;
  }
  return true;
}

// Whether item bytes are exactly what writing the items at a version gives.
bool items_as_written(const unsigned char *bytes, uint32_t length, uint32_t count, uint32_t version) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < count; i++) {
    // A size of 0 ends the check as false; the sizes must also add up to exactly length.
    uint32_t size = ipod_atom_mhip_written_size(bytes + at, length - at, version, i);
    if (!size) return false;
    at += size;
  }
  return at == length;
}

// Keeps the items where they lie in the file image when they all follow the
// rules of reading; false (nothing kept) otherwise, and they are read as
// atoms, which reports what is wrong.
bool keep_items_in_image(ipod_atom_mhyp_struct *d, ipod_io_t io, uint32_t count, uint32_t end, uint32_t version) {
  ipod_image_t image = io->image;
  uint32_t from = ipod_io_tell(io);
  // Needs an image that holds bytes up to end, as ipod_image_wait confirms, and at least one item;
  // an empty list is read the ordinary way.
  if (!image || count == 0 || end > image->size || from > end || !ipod_image_wait(image, end)) return false;
  const unsigned char *bytes = image->data + from, *item = nullptr;
  uint32_t length = end - from, at = 0;
  // Every item is checked before d is touched, so a failure leaves it unchanged.
  for (uint32_t i = 0; i < count; i++)
    if (!next_lazy_item(bytes, length, &at, &item)) return false;
  drop_lazy_items(d);
  d->lazy_items = bytes;
  d->lazy_length = length;
  d->lazy_count = count;
  // Computed once, against the reading version; mhyp_write uses the verbatim copy only when
  // written_version matches the version it writes.
  d->lazy_as_written = items_as_written(bytes, length, count, version);
  d->written_version = version;
  d->image = image;
  ipod_image_ref(image);
  return true;
}

// Turns the items still in the file image into atoms, the first time one is
// used or the list changes. False when memory ran out (they stay where they are).
bool unpack_items(ipod_atom_mhyp_struct *d) {
  if (!d->lazy_items) return true;
  ipod_atom_list items = ipod_atom_list_new();
  // A memory stream over the span starts its offsets at 0, so lazy_length is the end passed to
  // read_items; the items are read with version 0.
  ipod_io_t io = items ? ipod_io_memory_new_from_memory(d->lazy_items, d->lazy_length) : nullptr;
  bool ok = io && read_items(items, d->lazy_count, io, d->lazy_length, 0) == 0;
  if (io) ipod_io_memory_free(io);
  if (!ok) {
    if (items) {
      ipod_atom_list_remove_and_free_all(items);
      ipod_atom_list_free(items);
    }
    ipod_error("ipod_atom_mhyp_unpack(): Cannot unpack playlist items\n");
    return false;
  }
  // The new list is swapped in only after every item has been read; the old one, empty while the
  // span was held, is freed.
  ipod_atom_list_remove_and_free_all(d->items);
  ipod_atom_list_free(d->items);
  d->items = items;
  drop_lazy_items(d);
  return true;
}

// While the span is held the item list is empty, so the count comes from lazy_count.
uint32_t item_count(const ipod_atom_mhyp_struct *d) { return d->lazy_items ? d->lazy_count : d->items->count; }

// The track id (attribute 4002) of every item, in order, wherever they lie.
template <typename Visit> void for_each_item_id(const ipod_atom_mhyp_struct *d, Visit visit) {
  if (!d->lazy_items) {
    for (uint32_t i = 0; i < d->items->count; i++) visit(ipod_atom_mhip_get_attribute(d->items->items[i], 4002));
    return;
  }
  const unsigned char *item = nullptr;
  for (uint32_t i = 0, at = 0; i < d->lazy_count && next_lazy_item(d->lazy_items, d->lazy_length, &at, &item); i++)
    visit(ipod_le32(item + 24));
}

int mhyp_read(ipod_io_t io, uint32_t version, void *data) {
  auto *d = static_cast<ipod_atom_mhyp_struct *>(data);
  uint32_t start = ipod_io_tell(io) - 4;
  uint32_t header_end, atom_end;
  ipod_io_get_simple_header(io, &header_end, &atom_end);
  // 48 is the 12-byte simple header plus the 36 bytes read next: the two counts and seven words.
  if (ipod_atom_check_extent(io, IPOD_TAG_MHYP, start, header_end, atom_end, 48) != 0) return -1;
  unsigned char b[36];
  if (ipod_io_read_all(io, b, 36) != 36) return -1;
  uint32_t object_count = ipod_le32(b);
  uint32_t item_count = ipod_le32(b + 4);
  for (int i = 0; i < 7; i++) d->words[i] = ipod_le32(b + 8 + 4 * i);
  uint32_t header_size = header_end - start;
  // Header bytes beyond IPOD_MHYP_HEADER_SIZE are kept in extra and written back after the known
  // ones.
  if (header_size > IPOD_MHYP_HEADER_SIZE) {
    ipod_io_seek(io, start + IPOD_MHYP_HEADER_SIZE);
    d->extra = ipod_io_read_block(io, header_size - IPOD_MHYP_HEADER_SIZE);
    if (!d->extra) return -1;
    d->extra_length = header_size - IPOD_MHYP_HEADER_SIZE;
  }
  ipod_io_seek(io, header_end);
  // Every child atom takes at least 12 bytes, so neither count may exceed body size / 12: a
  // 120-byte body allows 10.
  uint32_t room = (atom_end - header_end) / 12;
  if (object_count > room || item_count > room) {
    ipod_error("ipod_atom_read_mhyp(): Bad counts at offset %lu\n", (unsigned long)start);
    return -1;
  }
  if (ipod_atom_list_read(d->data_objects, object_count, io, version) != 0) return -1;
  ipod_atom_list_remove_and_free_all(d->items);
  drop_lazy_items(d);
  // Items stay in the image span when they all pass the checks and are otherwise read as atoms;
  // only a failure of that second read fails the playlist.
  if (!keep_items_in_image(d, io, item_count, atom_end, version) &&
      read_items(d->items, item_count, io, atom_end, version) != 0)
    return -1;
  ipod_io_seek(io, atom_end);
  return 0;
}

// Appends an item for every track that the master playlist lacks, in track
// list order, using a set of the item ids so that this is linear.
void add_missing_tracks(ipod_atom root, uint32_t version, ipod_atom_mhyp_struct *d) {
  ipod_atom_list tracks = ipod_atom_mhbd_track_list(root);
  if (!tracks) return;
  ipod_id_set present = ipod_id_set_new(item_count(d));
  bool complete = present != nullptr;
  for_each_item_id(d, [&](uint32_t id) { complete = complete && ipod_id_set_add(present, id) == 0; });
  if (!complete) {
    ipod_id_set_free(present);
    ipod_error("ipod_atom_mhyp_check_master_playlist(): Out of memory\n");
    return;
  }
  // As many different ids as tracks, each a track's: none is missing, and
  // the tracks need not be visited one by one (each is a cache miss).
  ipod_id_set track_ids = ipod_atom_mhbd_track_ids(root);
  // has_zero adds id 0, which the set counts apart. Example: tracks 5, 6, 7 and items 5, 6, 7, 6
  // give 3 distinct ids, all of them track ids, so nothing is added.
  if (track_ids && present->count + (uint32_t)present->has_zero == tracks->count) {
    bool all_tracks = true;
    for_each_item_id(d, [&](uint32_t id) { all_tracks = all_tracks && ipod_id_set_contains(track_ids, id); });
    if (all_tracks) {
      ipod_id_set_free(present);
      return;
    }
  }
  // Each track whose id (attribute 2000) is not among the items gets a new item appended at the
  // end. The span is unpacked before the first append, and adding the id to present keeps a
  // repeated track id from being added twice. Any failure stops the loop, keeping the items added
  // so far.
  for (uint32_t i = 0; i < tracks->count; i++) {
    uint32_t id = ipod_atom_mhit_get_attribute(tracks->items[i], 2000);
    if (ipod_id_set_contains(present, id)) continue;
    if (!unpack_items(d)) break;
    ipod_atom item = ipod_atom_new_for_tag(IPOD_TAG_MHIP, version);
    if (!item) break;
    ipod_atom_mhip_set_attribute(item, 4002, id);
    if (ipod_atom_list_append(d->items, item) != 0) {
      ipod_atom_free(item);
      break;
    }
    ipod_id_set_add(present, id);
    ipod_error("ipod_atom_mhyp_check_master_playlist(): Adding missing track %d to master playlist\n", (int)id);
  }
  ipod_id_set_free(present);
}

// The removal check runs last, so it also sees the items just added.
void mhyp_prepare_to_write(ipod_atom root, uint32_t version, void *data) {
  auto *d = static_cast<ipod_atom_mhyp_struct *>(data);
  ipod_atom_list_prepare_to_write(d->data_objects, root, version);
  ipod_atom_list_prepare_to_write(d->items, root, version);
  if (d->words[0]) add_missing_tracks(root, version, d);
  ipod_atom_mhyp_check_playlist(root, version, d);
}

void mhyp_write(ipod_io_t io, uint32_t version, void *data) {
  auto *d = static_cast<ipod_atom_mhyp_struct *>(data);
  // The header is the fixed size plus extra; b holds everything after the 12-byte simple header
  // and is zero past the counts and words.
  uint32_t start = ipod_io_put_simple_header(io, IPOD_TAG_MHYP, IPOD_MHYP_HEADER_SIZE + d->extra_length);
  unsigned char b[IPOD_MHYP_HEADER_SIZE - 12] = {0};
  ipod_put_le32(b, ipod_atom_list_length(d->data_objects));
  ipod_put_le32(b + 4, item_count(d));
  for (int i = 0; i < 7; i++) ipod_put_le32(b + 8 + 4 * i, d->words[i]);
  ipod_io_write(io, b, sizeof b, nullptr);
  if (d->extra_length) ipod_io_write(io, d->extra, d->extra_length, nullptr);
  ipod_atom_list_write(d->data_objects, io, version);
  // The span goes out verbatim only when it was found identical to what writing gives, and only at
  // that same version.
  if (d->lazy_items && d->lazy_as_written && d->written_version == version) {
    ipod_io_write(io, d->lazy_items, d->lazy_length, nullptr);
    ipod_io_backpatch(io, start);
    return;
  }
  const unsigned char *bytes = nullptr;
  // Otherwise each item is written in turn, either from its atom or from fields parsed out of the
  // span, with at walking the span.
  for (uint32_t i = 0, at = 0; i < item_count(d); i++) {
    if (!d->lazy_items) {
      ipod_atom_mhip_write_at(d->items->items[i], io, version, i);
    } else if (next_lazy_item(d->lazy_items, d->lazy_length, &at, &bytes)) {
      // Written from the image's bytes as its atom would write itself.
      ipod_atom_mhip_struct fields;
      ipod_atom_mhip_fields_of_bytes(bytes, &fields);
      ipod_atom_mhip_write_fields(io, version, &fields, i);
    }
    // Before version 13, each item is followed by a position object holding its index i, the kind
    // read_items skips.
    if (version < 13) ipod_atom_mhod_write_position(io, i);
  }
  ipod_io_backpatch(io, start);
}

// Lists and extra get their own copies, while the image gains a reference for the shared span; on
// failure, free_lists releases the partial lists and that reference.
void *mhyp_copy(void *data) {
  auto *d = static_cast<ipod_atom_mhyp_struct *>(data);
  auto *c = static_cast<ipod_atom_mhyp_struct *>(ipod_memory_alloc(sizeof *d));
  if (!c) return nullptr;
  std::memcpy(c->words, d->words, sizeof d->words);
  c->extra_length = d->extra_length;
  c->extra = d->extra ? static_cast<unsigned char *>(ipod_memory_dup(d->extra, d->extra_length)) : nullptr;
  c->data_objects = ipod_atom_list_copy(d->data_objects);
  c->items = ipod_atom_list_copy(d->items);
  // Items still in the image are shared with it, not copied.
  c->lazy_items = d->lazy_items;
  c->lazy_length = d->lazy_length;
  c->lazy_count = d->lazy_count;
  c->lazy_as_written = d->lazy_as_written;
  c->written_version = d->written_version;
  c->image = d->image;
  ipod_image_ref(c->image);
  if ((d->extra && !c->extra) || !c->data_objects || !c->items) {
    free_lists(c);
    ipod_memory_free(c->extra);
    ipod_memory_free(c);
    return nullptr;
  }
  return c;
}

// Linear search that returns only the first data object of the type.
ipod_atom first_object_of_type(ipod_atom_mhyp_struct *d, uint32_t type) {
  for (uint32_t i = 0; i < d->data_objects->count; i++)
    if (ipod_atom_mhod_type(d->data_objects->items[i]) == type) return d->data_objects->items[i];
  return nullptr;
}

const ipod_atom_kind kind = {mhyp_init, mhyp_free, mhyp_read, mhyp_prepare_to_write, mhyp_write, mhyp_copy};

}  // namespace

// The lists are made here, so that a playlist either exists whole or not at
// all when memory runs out.
ipod_atom ipod_atom_new_mhyp(void) {
  ipod_atom atom = ipod_atom_new_of_kind(IPOD_TAG_MHYP, &kind, sizeof(ipod_atom_mhyp_struct));
  if (!atom) return nullptr;
  auto *d = static_cast<ipod_atom_mhyp_struct *>(atom->data);
  d->data_objects = ipod_atom_list_new();
  d->items = ipod_atom_list_new();
  if (!d->data_objects || !d->items) {
    ipod_atom_free(atom);
    return nullptr;
  }
  return atom;
}

// Drops items whose track id is not a track under root, using the root's id set or, when there is
// none, one built from the track list and freed at the end.
void ipod_atom_mhyp_check_playlist(ipod_atom root, uint32_t, ipod_atom_mhyp_struct *d) {
  if (!d || !d->items || item_count(d) == 0) return;
  ipod_atom_list tracks = ipod_atom_mhbd_track_list(root);
  ipod_id_set ids = tracks ? ipod_atom_mhbd_track_ids(root) : nullptr;
  bool own_set = false;
  if (tracks && !ids) {
    ids = ipod_id_set_of_tracks(tracks);
    own_set = true;
    if (!ids) {
      ipod_error("ipod_atom_mhyp_check_playlist(): Out of memory\n");
      return;
    }
  }
  if (d->lazy_items) {
    // Items that all name a track stay where they lie.
    bool all_found = ids != nullptr;
    for_each_item_id(d, [&](uint32_t id) { all_found = all_found && ipod_id_set_contains(ids, id); });
    // A span that fails the check is unpacked so that items can be removed; if unpacking fails,
    // nothing is removed.
    if (all_found || !unpack_items(d)) {
      if (own_set) ipod_id_set_free(ids);
      return;
    }
  }
  // Survivors are moved down in place, keeping their order: one pass.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < d->items->count; i++) {
    ipod_atom item = d->items->items[i];
    uint32_t id = ipod_atom_mhip_get_attribute(item, 4002);
    if (ids && ipod_id_set_contains(ids, id)) {
      // Example: ids 5, 9, 6 with 9 not a track keep 5 and 6 in slots 0 and 1, free the item for
      // 9, and set count to 2.
      d->items->items[kept++] = item;
      continue;
    }
    ipod_error("ipod_atom_mhyp_check_playlist(): Removing missing track %d from playlist\n", (int)id);
    ipod_atom_free(item);
  }
  d->items->count = kept;
  if (own_set) ipod_id_set_free(ids);
}

// Reads the header word the attribute maps to; attribute 1100 gives word 1 less
// IPOD_MAC_TIME_OFFSET, as Unix time.
uint32_t ipod_atom_mhyp_get_attribute(ipod_atom playlist, int attribute) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  if (!d) {
    ipod_error("ipod_atom_mhyp_get_attribute(): Invalid playlist atom\n");
    return 0;
  }
  bool unix_time;
  int w = word_of(attribute, &unix_time);
  if (w < 0) {
    ipod_error("ipod_atom_mhyp_get_attribute(): Invalid tag %d\n", attribute);
    return 0;
  }
  return unix_time ? d->words[w] - IPOD_MAC_TIME_OFFSET : d->words[w];
}

// The inverse of get_attribute: attribute 1100 stores the value plus IPOD_MAC_TIME_OFFSET in word
// 1, so a later get returns the same value.
void ipod_atom_mhyp_set_attribute(ipod_atom playlist, int attribute, uint32_t value) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  if (!d) {
    ipod_error("ipod_atom_mhyp_set_attribute(): Invalid playlist atom\n");
    return;
  }
  bool unix_time;
  int w = word_of(attribute, &unix_time);
  if (w < 0) {
    ipod_error("ipod_atom_mhyp_set_attribute(): Invalid tag %d\n", attribute);
    return;
  }
  d->words[w] = unix_time ? value + IPOD_MAC_TIME_OFFSET : value;
}

// Only type 1 is supported; the result is the text of the first type-1 data object, or the cleared
// or new string when there is none.
ipod_string ipod_atom_mhyp_get_text_utf8(ipod_atom playlist, int type, ipod_string s) {
  s = s ? ipod_string_zero(s) : ipod_string_new();
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  if (!d) return s;
  if (type != 1) {
    ipod_error("ipod_atom_mhyp_get_text_utf8(): Non-string type %d\n", type);
    return s;
  }
  ipod_atom title = first_object_of_type(d, 1);
  return title ? ipod_atom_mhod_string_get(title, s) : s;
}

// Edits the first type-1 object in place or appends a new one; any failure leaves the playlist
// unchanged and is not reported to the caller.
void ipod_atom_mhyp_set_text_utf8(ipod_atom playlist, int type, const char *text) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  if (!d) return;
  if (type != 1) {
    ipod_error("ipod_atom_mhyp_set_text_utf8(): Non-string type %d\n", type);
    return;
  }
  ipod_atom title = first_object_of_type(d, 1);
  if (title) {
    ipod_atom_mhod_string_set(title, text);
    return;
  }
  ipod_atom fresh = ipod_atom_new_mhod_string(1, text);
  if (fresh && ipod_atom_list_append(d->data_objects, fresh) != 0) ipod_atom_free(fresh);
}

// Takes any type, unlike the text getter and setter.
int ipod_atom_mhyp_has_text(ipod_atom playlist, int type) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  return (d && first_object_of_type(d, (uint32_t)type)) ? 1 : 0;
}

// Counts items whether they are still in the span or already atoms, without unpacking.
uint32_t ipod_atom_mhyp_track_item_count(ipod_atom playlist) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  return d ? item_count(d) : 0;
}

// The range check uses the span count; unpacking then makes every item an atom, and the returned
// atom stays in the playlist's list.
ipod_atom ipod_atom_mhyp_get_track_item_by_index(ipod_atom playlist, int index) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  if (!d) {
    ipod_error("ipod_atom_mhyp_get_track_item_by_index(): Invalid playlist atom\n");
    return nullptr;
  }
  if (index < 0 || (uint32_t)index >= item_count(d)) {
    ipod_error("ipod_atom_mhyp_get_track_item_by_index(): Index %d out of range\n", index);
    return nullptr;
  }
  if (!unpack_items(d)) return nullptr;
  return d->items->items[index];
}

// Unpacks first so the new item lands after all existing ones; it is made with version 0 and is
// held by the playlist once appended.
ipod_atom ipod_atom_mhyp_new_track_item(ipod_atom playlist) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  if (!d) {
    ipod_error("ipod_atom_mhyp_new_track_item(): Invalid playlist atom\n");
    return nullptr;
  }
  if (!unpack_items(d)) return nullptr;
  ipod_atom item = ipod_atom_new_for_tag(IPOD_TAG_MHIP, 0);
  if (item && ipod_atom_list_append(d->items, item) != 0) {
    ipod_atom_free(item);
    return nullptr;
  }
  return item;
}

int ipod_atom_mhyp_remove_track_item(ipod_atom playlist, ipod_atom item) {
  ipod_atom_mhyp_struct *d = playlist_data(playlist);
  if (!d) {
    ipod_error("ipod_atom_mhyp_remove_track_item(): Invalid playlist atom\n");
    return -1;
  }
  // Items still in the image have no atoms yet, so the item is not among them.
  if (ipod_atom_list_index(d->items, item) < 0) return -1;
  ipod_atom_list_remove(d->items, item);
  return 0;
}
