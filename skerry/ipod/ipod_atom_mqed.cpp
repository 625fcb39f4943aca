/*
 * Holds the equalizer preset list: an mqed atom keeps two header words and a list of pqed preset
 * atoms. A new mqed atom gets its list in ipod_atom_new_mqed. Init then fills that list from
 * ipod_eq_defaults, and read fills it from a file image. Write emits a 104-byte header followed by
 * each preset. The public functions look the atom up by tag and index, append to or take from its
 * list, and free nothing they take out.
 */
#include "ipod_atom_mqed.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_pqed.h"
#include "ipod_error.h"
#include "ipod_memory.h"

namespace {

// Every caller takes a null result as an invalid eq atom, logs it and returns a neutral value.
ipod_atom_mqed_struct *root_data(ipod_atom atom) {
  return static_cast<ipod_atom_mqed_struct *>(ipod_atom_data_of(atom, IPOD_TAG_MQED));
}

// Appends after any presets already in the list, one per default, and stops at the entry whose
// name is null. On an allocation or append failure it stops early and keeps the presets made so
// far.
void mqed_init(uint32_t version, void *data) {
  auto *d = static_cast<ipod_atom_mqed_struct *>(data);
  d->unk1 = 0;
  d->unk2 = 0;
  if (!d->presets) d->presets = ipod_atom_list_new();
  if (!d->presets) return;
  for (const ipod_eq_default *e = ipod_eq_defaults; e->name; e++) {
    ipod_atom preset = ipod_atom_new_for_tag(IPOD_TAG_PQED, version);
    if (!preset) break;
    ipod_atom_pqed_set_text_utf8(preset, 1, e->name);
    for (int i = 0; i < 16; i++) ipod_atom_pqed_set_attribute(preset, 5000 + i, e->values[i]);
    // A preset that could not be appended belongs to no list, so it is freed here.
    if (ipod_atom_list_append(d->presets, preset) != 0) {
      ipod_atom_free(preset);
      break;
    }
  }
}

// Frees the presets before the list that holds them. The null check covers an atom whose list
// could not be created.
void mqed_free(void *data) {
  auto *d = static_cast<ipod_atom_mqed_struct *>(data);
  if (d->presets) {
    ipod_atom_list_remove_and_free_all(d->presets);
    ipod_atom_list_free(d->presets);
  }
  ipod_memory_free(d);
}

int mqed_read(ipod_io_t io, uint32_t version, void *data) {
  auto *d = static_cast<ipod_atom_mqed_struct *>(data);
  // The tag has already been consumed, so the atom starts four bytes back.
  uint32_t start = ipod_io_tell(io) - 4;
  uint32_t header_end = ipod_io_get_list_header(io);
  d->unk1 = ipod_io_getul(io);
  d->unk2 = ipod_io_getul(io);
  uint32_t count = ipod_io_getul(io);
  uint32_t size = ipod_io_getul(io);
  // A different child size is only logged; the presets are still read as fixed-size records.
  if (size != IPOD_PQED_SIZE) ipod_error("ipod_atom_read_mqed(): unexpected child size (%d)\n", (int)size);
  uint32_t length = ipod_io_length(io);
  // The header must reach at least 24 bytes past the start, lie within the stream and leave room
  // for count presets. Dividing avoids overflowing count * 588. For example, length 10000 and
  // header_end 104 allow 9896 / 588 = 16 presets, so a count of 17 is rejected.
  if (header_end < start + 24 || header_end > length || count > (length - header_end) / IPOD_PQED_SIZE) {
    ipod_error("ipod_atom_read_mqed(): Bad header at offset %lu\n", (unsigned long)start);
    return -1;
  }
  // Skips any header bytes beyond the four words read.
  ipod_io_seek(io, header_end);
  return ipod_atom_list_read(d->presets, count, io, version);
}

void mqed_prepare_to_write(ipod_atom, uint32_t, void *) {}

void mqed_write(ipod_io_t io, uint32_t version, void *data) {
  auto *d = static_cast<ipod_atom_mqed_struct *>(data);
  uint32_t start = ipod_io_put_list_header(io, IPOD_TAG_MQED, IPOD_MQED_HEADER_SIZE);
  ipod_io_putul(io, d->unk1);
  ipod_io_putul(io, d->unk2);
  ipod_io_putul(io, ipod_atom_list_length(d->presets));
  ipod_io_putul(io, IPOD_PQED_SIZE);
  // Zero-fills from the words just written up to the 104-byte header size, so the presets start
  // where the header length says.
  ipod_io_put_pad(io, start, IPOD_MQED_HEADER_SIZE);
  ipod_atom_list_write(d->presets, io, version);
}

const ipod_atom_kind kind = {mqed_init, mqed_free, mqed_read, mqed_prepare_to_write, mqed_write, nullptr};

}  // namespace

// If the list cannot be made, the half-built atom is freed and null is returned.
ipod_atom ipod_atom_new_mqed(void) {
  ipod_atom atom = ipod_atom_new_of_kind(IPOD_TAG_MQED, &kind, sizeof(ipod_atom_mqed_struct));
  if (!atom) return nullptr;
  auto *d = static_cast<ipod_atom_mqed_struct *>(atom->data);
  d->presets = ipod_atom_list_new();
  if (!d->presets) {
    ipod_atom_free(atom);
    return nullptr;
  }
  return atom;
}

uint32_t ipod_atom_mqed_preset_count(ipod_atom root) {
  ipod_atom_mqed_struct *d = root_data(root);
  if (!d) {
    ipod_error("ipod_atom_mqed_preset_count(): Invalid eq atom\n");
    return 0;
  }
  return d->presets->count;
}

ipod_atom ipod_atom_mqed_get_preset_by_index(ipod_atom root, int index) {
  ipod_atom_mqed_struct *d = root_data(root);
  if (!d) {
    ipod_error("ipod_atom_mqed_get_preset_by_index(): Invalid eq atom\n");
    return nullptr;
  }
  if (index < 0 || (uint32_t)index >= d->presets->count) {
    ipod_error("ipod_atom_mqed_get_preset_by_index(): Index %d out of range\n", index);
    return nullptr;
  }
  return d->presets->items[index];
}

ipod_atom ipod_atom_mqed_new_preset(ipod_atom root) {
  ipod_atom_mqed_struct *d = root_data(root);
  if (!d) {
    ipod_error("ipod_atom_mqed_new_preset(): Invalid eq atom\n");
    return nullptr;
  }
  // A failed creation returns null with the list unchanged.
  ipod_atom preset = ipod_atom_new_for_tag(IPOD_TAG_PQED, 0);
  if (preset && ipod_atom_list_append(d->presets, preset) != 0) {
    ipod_atom_free(preset);
    return nullptr;
  }
  return preset;
}

int ipod_atom_mqed_remove_preset(ipod_atom root, ipod_atom preset) {
  ipod_atom_mqed_struct *d = root_data(root);
  if (!d) {
    ipod_error("ipod_atom_mqed_remove_preset(): Invalid eq atom\n");
    return -1;
  }
  // Checking membership first means only an actual member is ever removed.
  if (ipod_atom_list_index(d->presets, preset) < 0) {
    ipod_error("ipod_atom_mqed_remove_preset(): Preset not found\n");
    return -1;
  }
  ipod_atom_list_remove(d->presets, preset);
  return 0;
}
