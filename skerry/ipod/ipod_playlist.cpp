// Playlists and their items through handles.
#include "ipod.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhbd.h"
#include "ipod_atom_mhip.h"
#include "ipod_atom_mhyp.h"
#include "ipod_internal.h"

// A playlist handle is usable only while it holds its atom and device; ipod_playlist_remove clears
// the atom, so the handle fails here afterwards.
static bool valid(ipod_playlist_t p) { return p && p->playlist && p->ipod; }
// Item handles follow the same rule; ipod_track_item_remove clears item.
static bool valid_item(ipod_track_item_t i) { return i && i->item && i->playlist && i->ipod; }
// Pointers appear in error messages as hex through %lx.
static unsigned long hex(const void *p) { return (unsigned long)(uintptr_t)p; }

static ipod_atom_list playlists_of(ipod_t ipod) { return ipod_atom_mhbd_playlist_list(ipod->database); }

// A handle is its own heap block that points into the database; freeing it leaves the playlist
// atom in place.
static ipod_playlist_t new_handle(ipod_t ipod, ipod_atom atom) {
  ipod_playlist_t p = static_cast<ipod_playlist_t>(ipod_memory_alloc(sizeof(struct ipod_playlist_struct)));
  if (!p) return nullptr;
  p->playlist = atom;
  p->ipod = ipod;
  return p;
}

uint32_t ipod_playlist_count(ipod_t ipod) {
  if (!ipod || !ipod->database) {
    ipod_error("ipod_playlist_count(): Invalid ipod_t (%lx)\n", hex(ipod));
    return 0;
  }
  return ipod_atom_list_length(playlists_of(ipod));
}

// The index is not checked here; the handle keeps whatever ipod_atom_list_get returns, and valid()
// rejects the handle later if that is null.
ipod_playlist_t ipod_playlist_get_by_index(ipod_t ipod, int index) {
  if (!ipod || !ipod->database) return nullptr;
  return new_handle(ipod, ipod_atom_list_get(playlists_of(ipod), index));
}

void ipod_playlist_free(ipod_playlist_t playlist) { ipod_memory_free(playlist); }

ipod_playlist_t ipod_playlist_add(ipod_t ipod) {
  ipod_atom_list playlists = ipod ? playlists_of(ipod) : nullptr;
  if (!playlists) {
    ipod_error("ipod_playlist_add(): Invalid ipod_t (%lx)\n", hex(ipod));
    return nullptr;
  }
  ipod_atom atom = ipod_atom_new_for_tag(IPOD_TAG_MHYP, 0);
  if (!atom) return nullptr;
  // The id starts at 10 and ends 2 above the largest one already present: with ids 10 and 14 it
  // goes 10, 12, then 16, and with 14 then 10 it reaches 16 at once.
  uint32_t id = 10;
  for (uint32_t i = 0; i < playlists->count; i++) {
    uint32_t existing = ipod_atom_mhyp_get_attribute(playlists->items[i], 1002);
    if (existing >= id) id = existing + 2;
  }
  ipod_atom_mhyp_set_attribute(atom, 1002, id);
  // Attribute 1100 is stamped with the creation time.
  ipod_atom_mhyp_set_attribute(atom, 1100, ipod_now());
  ipod_playlist_t handle = new_handle(ipod, atom);
  // On either failure the handle and the not yet appended atom are freed, so no half-added
  // playlist remains.
  if (!handle || ipod_atom_list_append(playlists, atom) != 0) {
    ipod_memory_free(handle);
    ipod_atom_free(atom);
    return nullptr;
  }
  ipod->dirty = 1;
  return handle;
}

int ipod_playlist_remove(ipod_playlist_t playlist) {
  if (!valid(playlist)) {
    ipod_error("ipod_playlist_remove(): Bad playlist %lx", hex(playlist));
    return 1;
  }
  ipod_atom_list playlists = playlists_of(playlist->ipod);
  int index = playlists ? ipod_atom_list_index(playlists, playlist->playlist) : -1;
  if (index < 0) {
    ipod_error("ipod_playlist_remove(): Can't find playlist %lx on ipod %lx\n", hex(playlist), hex(playlist->ipod));
    return 1;
  }
  // The atom is unlinked before it is freed; the handle itself stays allocated and still needs
  // ipod_playlist_free.
  ipod_atom_list_remove_index(playlists, index);
  ipod_atom_free(playlist->playlist);
  playlist->playlist = nullptr;
  playlist->ipod->dirty = 1;
  return 1;
}

ipod_string ipod_playlist_get_text(ipod_playlist_t playlist, int tag, ipod_string s) {
  if (!valid(playlist)) {
    ipod_error("ipod_playlist_get_text(): Bad playlist %lx\n", hex(playlist));
    // On a bad handle the caller's string s comes back unchanged.
    return s;
  }
  return ipod_atom_mhyp_get_text_utf8(playlist->playlist, tag, s);
}

void ipod_playlist_set_text(ipod_playlist_t playlist, int tag, const char *text) {
  if (!valid(playlist)) {
    ipod_error("ipod_playlist_set_text(): Bad playlist %lx\n", hex(playlist));
    return;
  }
  ipod_atom_mhyp_set_text_utf8(playlist->playlist, tag, text);
  playlist->ipod->dirty = 1;
}

int ipod_playlist_has_text(ipod_playlist_t playlist, int tag) {
  return valid(playlist) ? ipod_atom_mhyp_has_text(playlist->playlist, tag) : 0;
}

uint32_t ipod_playlist_get_attribute(ipod_playlist_t playlist, int attribute) {
  if (!valid(playlist)) {
    ipod_error("ipod_playlist_get_attribute(): Bad playlist %lx\n", hex(playlist));
    return 0;
  }
  return ipod_atom_mhyp_get_attribute(playlist->playlist, attribute);
}

void ipod_playlist_set_attribute(ipod_playlist_t playlist, int attribute, uint32_t value) {
  if (!valid(playlist)) {
    ipod_error("ipod_playlist_set_attribute(): Bad playlist %lx\n", hex(playlist));
    return;
  }
  ipod_atom_mhyp_set_attribute(playlist->playlist, attribute, value);
  playlist->ipod->dirty = 1;
}

// The item keeps the playlist handle pointer, and ipod_track_item_remove reads through it, so that
// playlist handle must stay allocated while its item handles are used.
static ipod_track_item_t new_item_handle(ipod_playlist_t playlist, ipod_atom item) {
  ipod_track_item_t h = static_cast<ipod_track_item_t>(ipod_memory_alloc(sizeof(struct ipod_track_item_struct)));
  if (!h) return nullptr;
  h->item = item;
  h->playlist = playlist;
  h->ipod = playlist->ipod;
  return h;
}

uint32_t ipod_track_item_count(ipod_playlist_t playlist) {
  if (!valid(playlist)) {
    ipod_error("ipod_playlist_track_count(): Bad playlist %lx", hex(playlist));
    return 0;
  }
  return ipod_atom_mhyp_track_item_count(playlist->playlist);
}

ipod_track_item_t ipod_track_item_get_by_index(ipod_playlist_t playlist, int index) {
  if (!valid(playlist)) {
    ipod_error("ipod_track_item_get_by_index(): Bad playlist %lx", hex(playlist));
    return nullptr;
  }
  ipod_atom item = ipod_atom_mhyp_get_track_item_by_index(playlist->playlist, index);
  if (!item) {
    ipod_error("ipod_track_item_get_by_index(): Cannot find track item for index %d\n", index);
    return nullptr;
  }
  return new_item_handle(playlist, item);
}

void ipod_track_item_free(ipod_track_item_t item) { ipod_memory_free(item); }

ipod_track_item_t ipod_track_item_add(ipod_playlist_t playlist) {
  if (!valid(playlist)) {
    ipod_error("ipod_track_item_add(): Bad playlist %lx", hex(playlist));
    return nullptr;
  }
  // If no handle can be made, the new atom is taken back out of the playlist and freed; otherwise
  // it is stamped with attribute 4100.
  ipod_atom item = ipod_atom_mhyp_new_track_item(playlist->playlist);
  ipod_track_item_t handle = item ? new_item_handle(playlist, item) : nullptr;
  if (!handle) {
    if (item) {
      ipod_atom_mhyp_remove_track_item(playlist->playlist, item);
      ipod_atom_free(item);
    }
    ipod_error("ipod_track_item_add(): Cannot create track item\n");
    return nullptr;
  }
  ipod_atom_mhip_set_attribute(item, 4100, ipod_now());
  playlist->ipod->dirty = 1;
  return handle;
}

void ipod_track_item_remove(ipod_track_item_t item) {
  // The owning playlist handle is checked too, because its atom is needed to unlink the item.
  if (!valid_item(item) || !valid(item->playlist)) {
    ipod_error("ipod_track_item_remove(): Bad track item %lx", hex(item));
    return;
  }
  // A nonzero result means the playlist did not hold this atom, and then the atom is left as it
  // is.
  if (ipod_atom_mhyp_remove_track_item(item->playlist->playlist, item->item) != 0) {
    ipod_error("ipod_track_item_remove(): Bad track item %lx", hex(item));
    return;
  }
  ipod_atom_free(item->item);
  // Cleared so that later calls on this handle fail valid_item instead of touching freed memory.
  item->item = nullptr;
  item->ipod->dirty = 1;
}

uint32_t ipod_track_item_get_attribute(ipod_track_item_t item, int attribute) {
  if (!valid_item(item)) {
    ipod_error("ipod_track_item_get_attribute(): Bad track item %lx\n", hex(item));
    return 0;
  }
  return ipod_atom_mhip_get_attribute(item->item, attribute);
}

// Setters mark the device dirty so the change is written; getters leave it as it is.
void ipod_track_item_set_attribute(ipod_track_item_t item, int attribute, uint32_t value) {
  if (!valid_item(item)) {
    ipod_error("ipod_track_item_set_attribute(): Bad track item %lx\n", hex(item));
    return;
  }
  ipod_atom_mhip_set_attribute(item->item, attribute, value);
  item->ipod->dirty = 1;
}
