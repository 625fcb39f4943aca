/* ID3v2 tags (versions 2.2 to 2.4) in MP3 files: whole tags read into a
   track, and single text frames. */
#ifndef IPOD_ID3V2_H
#define IPOD_ID3V2_H

#include <stdint.h>

#include "ipod.h"
#include "ipod_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the texts and numbers of the tag that starts at `start` ("ID3")
   into the track; returns the position after the tag. */
uint32_t ipod_id3v2_read_tag(ipod_track_t track, ipod_io_t io, uint32_t start);

/* Reads one ID3v2 text frame body of frame_size bytes (the encoding byte
   first) at the stream's position and returns its first text as a UTF-8
   library string, or null for an invalid encoding or an empty body. */
ipod_string ipod_mp3_scan_id3v2_text(ipod_io_t io, int version, uint32_t frame_size);

#ifdef __cplusplus
}
#endif

#endif
