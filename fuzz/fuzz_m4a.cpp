// Import of an untrusted MPEG-4 audio file into a database held in memory.
#include "fuzz_track_import.h"
#include "ipod_track_from_m4a.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzzTrackImport(ipod_track_from_m4a, data, size);
}
