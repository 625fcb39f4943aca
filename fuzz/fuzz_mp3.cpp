// Import of an untrusted MP3 file into a database held in memory.
#include "fuzz_track_import.h"
#include "ipod_track_from_mp3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzzTrackImport(ipod_track_from_mp3, data, size);
}
