/* "mhbd", the database root: a few header words and the data sets. */
#ifndef IPOD_ATOM_MHBD_H
#define IPOD_ATOM_MHBD_H

#include <stdint.h>

#include "ipod_atom.h"
#include "ipod_atom_list.h"
#include "ipod_id_set.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IPOD_MHBD_HEADER_SIZE 104
#define IPOD_MHBD_DEFAULT_VERSION 14

/* What one prepare_to_write pass over the tree computes once and shares:
   the set of track ids and the sorted library indexes. */
typedef struct ipod_mhbd_prepare_cache {
  ipod_id_set track_ids;
  uint32_t index_fields[5];
  uint32_t *index_positions[5];
  uint32_t index_count;
} ipod_mhbd_prepare_cache;

/* At most this many changed tracks are moved in the indexes; more are sorted
   again with all the others. */
#define IPOD_FEW_CHANGED_TRACKS 16

typedef struct ipod_atom_mhbd_struct {
  uint32_t unk1; /* word at offset 12 */
  uint32_t version;
  uint32_t unk3;
  uint32_t unk4;
  uint32_t unk5;
  ipod_atom_list children;
  ipod_mhbd_prepare_cache *cache; /* only while prepare_to_write runs */
  /* Header bytes from offset 36 on, kept when a database written by another
     program has a header longer than ours (its database id and language
     live there); written back unchanged with that header size. */
  unsigned char *extra;
  uint32_t extra_length;
  /* Text types (bit 1 << type) whose library indexes may be kept as they
     are when they still hold every track: no track's text of that type
     changed since they were read or made. 0, the default, sorts them all. */
  uint32_t reusable_index_types;
  /* When only these few tracks changed texts (and none came or went), the
     other indexes keep their order and just these tracks move; null when
     not known, which sorts again. */
  const ipod_atom *changed_tracks;
  uint32_t changed_track_count;
} ipod_atom_mhbd_struct;

ipod_atom ipod_atom_new_mhbd(void);

uint32_t ipod_atom_mhbd_get_version(ipod_atom root);
ipod_atom ipod_atom_mhbd_tracks(ipod_atom root);
ipod_atom ipod_atom_mhbd_playlists(ipod_atom root);
ipod_atom ipod_atom_mhbd_podcasts(ipod_atom root);

/* The list of "mhit" atoms of the track data set, or null. */
ipod_atom_list ipod_atom_mhbd_track_list(ipod_atom root);
/* The list of "mhyp" atoms of the playlist data set, or null. */
ipod_atom_list ipod_atom_mhbd_playlist_list(ipod_atom root);
/* The track ids while the root is being prepared for writing, else null. */
ipod_id_set ipod_atom_mhbd_track_ids(ipod_atom root);
/* The cached sorted positions for a sort field while preparing, else null. */
const uint32_t *ipod_atom_mhbd_cached_index(ipod_atom root, uint32_t sort_field);
/* Keeps a sorted index for the rest of the pass (the root takes the block). */
void ipod_atom_mhbd_cache_index(ipod_atom root, uint32_t sort_field, uint32_t *positions);
/* Whether the indexes sorted by a text type may be kept (see above). */
int ipod_atom_mhbd_index_reusable(ipod_atom root, uint32_t text_type);
/* The only tracks whose texts changed: 1 with them, 0 when not known. */
int ipod_atom_mhbd_changed_tracks(ipod_atom root, const ipod_atom **tracks, uint32_t *count);
/* What changed since the indexes were read or sorted, for one pass of
   preparing (see above); ipod_atom_mhbd_forget_index_changes after it. */
void ipod_atom_mhbd_note_index_changes(ipod_atom root, uint32_t reusable_text_types, const ipod_atom *changed_tracks,
                                       uint32_t changed_track_count);
void ipod_atom_mhbd_forget_index_changes(ipod_atom root);

#ifdef __cplusplus
}
#endif

#endif
