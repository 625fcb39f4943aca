// ID3v2 tags (versions 2.2 to 2.4) in MP3 files, read into a track (C++ only).
#ifndef IPOD_ID3V2_H
#define IPOD_ID3V2_H

#include <cstdint>

#include "ipod.h"
#include "ipod_io.h"

// Reads the texts and numbers of the tag that starts at `start` ("ID3")
// into the track; returns the position after the tag.
uint32_t ipod_id3v2_read_tag(ipod_track_t track, ipod_io_t io, uint32_t start);

#endif
