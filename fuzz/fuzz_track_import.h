// The body the audio import targets share: an untrusted file imported by
// `import` into a database held in memory; the track's texts are read back
// and the track removed again.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "ipod.h"
#include "ipod_io_memory.h"

static void quiet(void *, const char *, va_list) {}

static int fuzzTrackImport(ipod_track_t (*import)(ipod_t, ipod_io_t), const uint8_t *data, size_t size) {
  ipod_error_set_func(quiet, nullptr);
  // A device that does not exist: its database lives in memory only.
  static ipod_t ipod = ipod_new("/nonexistent-fuzz-device");
  if (!ipod || size > 0x7FFFFFFF) return 0;
  ipod_io_t io = ipod_io_memory_new_from_memory(data, (uint32_t)size);
  ipod_track_t track = import(ipod, io);
  ipod_io_memory_free(io);
  if (!track) return 0;
  ipod_string s = nullptr;
  for (int tag : {IPOD_TITLE, IPOD_ARTIST, IPOD_ALBUM, IPOD_GENRE, IPOD_COMPOSER, IPOD_COMMENT})
    s = ipod_track_get_text(track, tag, s);
  if (s) ipod_string_free(s);
  ipod_track_remove(track);
  ipod_track_free(track);
  return 0;
}
