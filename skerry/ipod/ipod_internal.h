/* The records behind the interface's handles, shared by the files that
   implement the interface. */
#ifndef IPOD_INTERNAL_H
#define IPOD_INTERNAL_H

#include <stdio.h>

#include "ipod.h"
#include "ipod_atom.h"
#include "ipod_atom_mhbd.h"
#include "ipod_io.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ipod_struct {
  ipod_string root_path;
  ipod_string database_path;
  ipod_string shuffle_database_path;
  ipod_string presets_path;
  ipod_atom database;
  ipod_atom presets;
  int dirty;
  /* The id the next new track gets, as the walk over the track list would
     find it; 0 when unknown (after a removal or a changed id). Keeps adding
     many tracks from costing a walk each. */
  uint32_t next_track_id;
  /* Text types (bit 1 << type) that some track's text changed in since the
     library indexes were read or last sorted; all bits once a track came
     or went. A flush sorts again only the indexes of these types. */
  uint32_t changed_text_types;
  /* The tracks whose texts changed in that time, while there are few and
     none came or went (then a flush moves just them in the indexes);
     changed_track_count is above IPOD_FEW_CHANGED_TRACKS otherwise. */
  ipod_atom changed_tracks[IPOD_FEW_CHANGED_TRACKS];
  uint32_t changed_track_count;
};

struct ipod_track_struct {
  ipod_atom track;
  ipod_t ipod;
};

struct ipod_playlist_struct {
  ipod_atom playlist;
  ipod_t ipod;
};

struct ipod_track_item_struct {
  ipod_atom item;
  ipod_playlist_t playlist;
  ipod_t ipod;
};

struct ipod_eq_preset_struct {
  ipod_atom preset;
  ipod_t ipod;
};

/* The parts (up to a null) joined into one new string; null, reported
   under the caller's name, when memory runs out: a path is built whole or
   not at all. */
ipod_string ipod_path_join(const char *caller, const char *first, ...);

/* 1 when a location (":iPod_Control:Music:F00:ABCD.mp3") names a file below
   the device's music folders: it begins with ":iPod_Control:Music:" (in any
   case, as on FAT) and no part of it is empty, "." or "..". */
int ipod_location_is_safe(const char *location);
/* The track's file opened (open(2) flags) below the device's root without
   following a link at any step; -1 (reported under the caller's name) for
   an unsafe location, a link, or anything but a regular file. */
int ipod_track_file_open(ipod_track_t track, int flags, const char *caller);
/* Deletes the track's file the same way (a link is removed, never what it
   points to); 0, or -1. */
int ipod_track_file_delete(ipod_track_t track, const char *caller);
/* The same for a location given as text, before its track exists, without
   a report: the descriptor, or -1 with errno set. */
int ipod_location_file_open(ipod_t ipod, const char *location, int flags);
int ipod_location_file_delete(ipod_t ipod, const char *location);

/* Copies one open file into another and closes both, as ipod_copy_file
   does (the names are for its reports). 0, or -1. */
int ipod_copy_open_files(FILE *in, const char *source, FILE *out, const char *destination,
                         ipod_file_transfer_func progress, void *user_data);
/* root + location with ":" turned into "/"; null (reported under the
   caller's name) when the track has no location or an unsafe one. */
ipod_string ipod_track_file_path(ipod_track_t track, const char *caller);

/* Writes the iTunesSD shuffle database of the device's tracks. */
void ipod_write_shuffle_database(ipod_t ipod, ipod_io_t io);

/* Writes a file by way of a temporary file in the same folder that is
   flushed to disk and renamed over the old one, so that an interruption
   leaves either the old or the new file. 0, or -1 (the old file untouched). */
typedef void (*ipod_file_writer)(ipod_io_t io, void *context);
int ipod_write_file_safely(const char *path, ipod_file_writer writer, void *context, const char *caller);
/* The two halves of a safe write, for replacing several files together:
   the whole new content in a temporary file beside the path (null when it
   could not be written, reported), then the rename over the old file (0,
   or -1 with the old file left and the temporary file gone), or dropping it. */
ipod_string ipod_write_temporary_file(const char *path, ipod_file_writer writer, void *context,
                                     const char *caller);
int ipod_replace_with_temporary_file(ipod_string temp, const char *path, const char *caller);
void ipod_discard_temporary_file(ipod_string temp);

/* For tests: wraps the stream that a safe write writes through (for
   example to make it fail after some calls). */
typedef ipod_io_t (*ipod_write_stream_wrapper)(ipod_io_t file_stream, void *user_data);
extern ipod_write_stream_wrapper g_ipod_write_stream_wrapper;
extern void *g_ipod_write_stream_wrapper_data;

/* Seconds since 1970 now. */
uint32_t ipod_now(void);

#ifdef __cplusplus
}
#endif

#endif
