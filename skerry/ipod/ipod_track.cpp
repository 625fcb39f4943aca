// Tracks through handles: listing, adding, removing, texts, attributes and
// copying their files to and from the device.
#include "ipod.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhbd.h"
#include "ipod_atom_mhit.h"
#include "ipod_internal.h"
#include "ipod_library_index.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Gives handles over the track atoms of an ipod's database. Each handle is a small block holding
// the atom and its ipod, made by new_handle and freed by ipod_track_free, which leaves the atom in
// the list. Getters read through the mhit atom functions, and setters mark the ipod dirty. Text
// changes also record, for the library indexes, which text types changed and, up to a limit, which
// tracks changed. Adding a track sets next_track_id, the next free id, while removing a track or
// setting its id clears it for a rescan. Uploading and downloading copy the track's file through
// ipod_copy_open_files.
static bool valid(ipod_track_t track) { return track && track->track && track->ipod; }
// The pointer as a number for the %lx messages.
static unsigned long hex(const void *p) { return (unsigned long)(uintptr_t)p; }

static ipod_atom_list tracks_of(ipod_t ipod) { return ipod_atom_mhbd_track_list(ipod->database); }

static ipod_track_t new_handle(ipod_t ipod, ipod_atom atom) {
  // The handle only points at the atom; ipod_track_free frees the handle and leaves the atom
  // alone.
  ipod_track_t t = static_cast<ipod_track_t>(ipod_memory_alloc(sizeof(struct ipod_track_struct)));
  if (!t) return nullptr;
  t->track = atom;
  t->ipod = ipod;
  return t;
}

uint32_t ipod_track_count(ipod_t ipod) {
  if (!ipod || !ipod->database) {
    ipod_error("ipod_track_count(): Invalid ipod %lx\n", hex(ipod));
    return 0;
  }
  return ipod_atom_list_length(tracks_of(ipod));
}

ipod_track_t ipod_track_get_by_index(ipod_t ipod, int index) {
  if (!ipod || !ipod->database) return nullptr;
  return new_handle(ipod, ipod_atom_list_get(tracks_of(ipod), index));
}

ipod_track_t ipod_track_get_by_track_id(ipod_t ipod, uint32_t track_id) {
  if (!ipod || !ipod->database) return nullptr;
  ipod_atom_list tracks = tracks_of(ipod);
  for (uint32_t i = 0; i < ipod_atom_list_length(tracks); i++)
    if (ipod_atom_mhit_get_attribute(tracks->items[i], 2000) == track_id) return new_handle(ipod, tracks->items[i]);
  return nullptr;
}

void ipod_track_free(ipod_track_t track) { ipod_memory_free(track); }

ipod_track_t ipod_track_add(ipod_t ipod) {
  ipod_atom_list tracks = ipod ? tracks_of(ipod) : nullptr;
  if (!tracks) {
    ipod_error("ipod_track_add(): Invalid ipod %lx\n", hex(ipod));
    return nullptr;
  }
  uint32_t now = ipod_now();
  ipod_atom atom = ipod_atom_new_for_tag(IPOD_TAG_MHIT, 0);
  if (atom && ipod_atom_mhit_make_changeable(atom) != 0) {
    ipod_atom_free(atom);
    atom = nullptr;
  }
  if (!atom) return nullptr;
  uint32_t id = ipod->next_track_id;
  // An id of 0 means the next id is not known, so all tracks are scanned. The result is 1000 or
  // more and greater than every existing id; for example, ids 1000 and 1004 move id to 1002 and
  // then to 1006.
  if (id == 0) {
    id = 1000;
    for (uint32_t i = 0; i < tracks->count; i++) {
      uint32_t existing = ipod_atom_mhit_get_attribute(tracks->items[i], 2000);
      if (existing >= id) id = existing + 2;
    }
  }
  ipod_atom_mhit_set_attribute(atom, 2000, id);
  ipod_atom_mhit_set_attribute(atom, 2101, now);
  ipod_atom_mhit_set_attribute(atom, 2102, now);
  ipod_atom_mhit_set_attribute(atom, 2026, id);
  ipod_atom_mhit_set_attribute(atom, 2025, now);
  ipod_track_t handle = new_handle(ipod, atom);
  // On failure the atom was never appended, so freeing the handle and the atom leaves the list as
  // it was.
  if (!handle || ipod_atom_list_append(tracks, atom) != 0) {
    ipod_memory_free(handle);
    ipod_atom_free(atom);
    return nullptr;
  }
  ipod->dirty = 1;
  // A new track counts as a change of every text type. It also pushes the change count past
  // IPOD_FEW_CHANGED_TRACKS, which note_changed_text takes as too many tracks to list.
  ipod->changed_text_types = ~0u;
  ipod->changed_track_count = IPOD_FEW_CHANGED_TRACKS + 1;
  // The walk over the list with this track at its end would end here.
  ipod->next_track_id = id + 2;
  return handle;
}

void ipod_track_remove(ipod_track_t track) {
  if (!valid(track)) {
    ipod_error("ipod_track_remove(): Bad track %lx", hex(track));
    return;
  }
  ipod_atom_list tracks = tracks_of(track->ipod);
  int index = tracks ? ipod_atom_list_index(tracks, track->track) : -1;
  if (index < 0) {
    ipod_error("ipod_track_remove(): Can't find track %lx on ipod %lx\n", hex(track), hex(track->ipod));
    return;
  }
  // An unsafe location is reported and its file left alone; the entry goes.
  ipod_track_file_delete(track, "ipod_track_remove");
  ipod_atom_list_remove_index(tracks, index);
  // The next add rescans all ids rather than trusting the cached value.
  track->ipod->next_track_id = 0;
  ipod_atom_free(track->track);
  // Clearing the pointer makes valid() reject this handle from now on; the caller still frees the
  // handle.
  track->track = nullptr;
  track->ipod->dirty = 1;
  track->ipod->changed_text_types = ~0u;
  track->ipod->changed_track_count = IPOD_FEW_CHANGED_TRACKS + 1;
}

ipod_string ipod_track_get_text(ipod_track_t track, int tag, ipod_string s) {
  if (!valid(track)) {
    ipod_error("ipod_track_get_text(): Bad track %lx\n", hex(track));
    return s;
  }
  if (tag != IPOD_FULL_PATH) return ipod_atom_mhit_get_text_utf8(track->track, tag, s);
  // IPOD_FULL_PATH is not stored but built from the track's file path. s is emptied first, so a
  // failed lookup returns an empty string rather than the old text.
  s = s ? ipod_string_zero(s) : ipod_string_new();
  ipod_string path = ipod_track_file_path(track, "ipod_track_get_text");
  if (!path) return s;
  s = ipod_string_set(s, path);
  ipod_string_free(path);
  return s;
}

// Notes what a change of a text means for the library indexes.
static void note_changed_text(ipod_track_t track, int tag) {
  ipod_t ipod = track->ipod;
  // Tags outside 0 to 31 have no bit in the mask and are ignored.
  if (tag < 0 || tag >= 32) return;
  ipod->changed_text_types |= 1u << tag;
  uint32_t &count = ipod->changed_track_count;
  // Tags that no index sorts by only set their type bit. If the limit were 4, four distinct tracks
  // would be stored and a fifth would only raise count to 5, which stops all further recording.
  if (!ipod_library_index_sorts_by((uint32_t)tag) || count > IPOD_FEW_CHANGED_TRACKS) return;
  for (uint32_t i = 0; i < count; i++)
    if (ipod->changed_tracks[i] == track->track) return;
  if (count < IPOD_FEW_CHANGED_TRACKS) ipod->changed_tracks[count] = track->track;
  count++;
}

int ipod_track_set_text(ipod_track_t track, int tag, const char *text) {
  if (!valid(track)) {
    ipod_error("ipod_track_set_text(): Bad track %lx\n", hex(track));
    return 0;
  }
  // The change is noted before the tag or the result is checked.
  note_changed_text(track, tag);
  if (tag == IPOD_FULL_PATH) {
    ipod_error("ipod_track_set_text(): Tag %d is read-only\n", tag);
  } else if (ipod_atom_mhit_set_text_utf8(track->track, tag, text) != 0) {
    // A dropped change must not pass for a made one.
    ipod_error("ipod_track_set_text(): Cannot set text %d of track %lu\n", tag,
               (unsigned long)ipod_atom_mhit_get_attribute(track->track, IPOD_TRACK_ID));
    return 0;
  }
  track->ipod->dirty = 1;
  return 1;
}

int ipod_track_has_text(ipod_track_t track, int tag) {
  if (!valid(track)) return 0;
  // IPOD_FULL_PATH exists when the location text, type 2, does.
  if (tag == IPOD_FULL_PATH) return ipod_atom_mhit_has_text(track->track, 2);
  return ipod_atom_mhit_has_text(track->track, tag);
}

uint32_t ipod_track_get_attribute(ipod_track_t track, int attribute) {
  if (!valid(track)) {
    ipod_error("ipod_track_get_attribute(): Bad track %lx\n", hex(track));
    return 0;
  }
  return ipod_atom_mhit_get_attribute(track->track, attribute);
}

void ipod_track_set_attribute(ipod_track_t track, int attribute, uint32_t value) {
  if (!valid(track)) {
    ipod_error("ipod_track_set_attribute(): Bad track %lx\n", hex(track));
    return;
  }
  ipod_atom_mhit_set_attribute(track->track, attribute, value);
  // A changed id may clash with the cached next id, so the cache is cleared and the next add
  // rescans.
  if (attribute == IPOD_TRACK_ID) track->ipod->next_track_id = 0;
  track->ipod->dirty = 1;
}

int ipod_track_upload(ipod_track_t track, const char *local_file, ipod_file_transfer_func progress,
                      void *user_data) {
  if (!valid(track)) {
    ipod_error("ipod_track_upload(): Bad track %lx\n", hex(track));
    return -1;
  }
  // A track without a location is given a new unique one, using the local file's extension or
  // ".mp3" when it has none. The location is stored before any file is opened.
  if (!ipod_atom_mhit_has_text(track->track, 2)) {
    ipod_string location =
        ipod_unique_track_location_wrapper(track->ipod, ipod_extension_of(local_file, ".mp3"));
    if (!location) return -1;
    int stored = ipod_atom_mhit_set_text_utf8(track->track, 2, location);
    ipod_string_free(location);
    if (stored != 0) return -1;
  }
  FILE *in = local_file ? std::fopen(local_file, "rb") : nullptr;
  if (!in) {
    ipod_error("ipod_copy_file(): Can't open %s\n", local_file ? local_file : "(null)");
    return -1;
  }
  int fd = ipod_track_file_open(track, O_WRONLY | O_CREAT | O_TRUNC, "ipod_track_upload");
  FILE *out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out) {
    // Once fdopen fails no FILE owns the descriptor, so it is closed here along with the input.
    if (fd >= 0) close(fd);
    std::fclose(in);
    return -1;
  }
  return ipod_copy_open_files(in, local_file, out, "the track's file", progress, user_data);
}

int ipod_track_download(ipod_track_t track, const char *local_file, ipod_file_transfer_func progress,
                        void *user_data) {
  if (!valid(track)) {
    ipod_error("ipod_track_download(): Bad track %lx\n", hex(track));
    return -1;
  }
  int fd = ipod_track_file_open(track, O_RDONLY, "ipod_track_download");
  FILE *in = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (!in) {
    if (fd >= 0) close(fd);
    return -1;
  }
  FILE *out = local_file ? std::fopen(local_file, "wb") : nullptr;
  if (!out) {
    ipod_error("ipod_copy_file(): Can't write %s\n", local_file ? local_file : "(null)");
    std::fclose(in);
    return -1;
  }
  // Works as upload does with the roles swapped: the device file is read and the local file
  // written.
  return ipod_copy_open_files(in, "the track's file", out, local_file, progress, user_data);
}
