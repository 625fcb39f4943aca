// Equalizer presets from untrusted bytes: read, every preset's name and
// values, written again.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "ipod_atom.h"
#include "ipod_error.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mqed.h"
#include "ipod_atom_pqed.h"
#include "ipod_io_memory.h"

static void quiet(void *, const char *, va_list) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ipod_error_set_func(quiet, nullptr);
  // Input that does not start with the "mqed" tag is skipped, as is any size too large for the
  // 32-bit length passed below.
  if (size < 4 || size > 0x7FFFFFFF || std::memcmp(data, "mqed", 4) != 0) return 0;
  ipod_io_t io = ipod_io_memory_new_from_memory(data, (uint32_t)size);
  ipod_atom root = ipod_atom_read_next(io, 0);
  ipod_io_memory_free(io);
  if (!root) return 0;
  ipod_string s = nullptr;
  for (uint32_t i = 0; i < ipod_atom_mqed_preset_count(root); i++) {
    ipod_atom preset = ipod_atom_mqed_get_preset_by_index(root, (int)i);
    // Each call gets the previous string back to reuse, so only the last one needs freeing after
    // the loop.
    s = ipod_atom_pqed_get_text_utf8(preset, 1, s);
    // Reads attributes 5000 through 5015 of every preset.
    for (int a = 5000; a <= 5015; a++) ipod_atom_pqed_get_attribute(preset, a);
  }
  if (s) ipod_string_free(s);
  ipod_io_t out = ipod_io_memory_new();
  if (out) {
    // The tree is prepared against itself as root before it is written into the memory io.
    ipod_atom_prepare_to_write(root, root, 0);
    ipod_atom_write(root, out, 0);
    ipod_io_memory_free(out);
  }
  ipod_atom_free(root);
  return 0;
}
