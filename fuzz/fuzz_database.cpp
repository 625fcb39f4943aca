// A music database from untrusted bytes, read the way ipod_new reads a
// large one (tracks and playlist items pointing into the file image), then every
// track's texts and numbers and some playlists' items, and the whole tree
// prepared as a flush after one changed title prepares it (the other
// indexes kept, the changed track moved) and written again.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "ipod_atom.h"
#include "ipod_error.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhbd.h"
#include "ipod_atom_mhit.h"
#include "ipod_atom_mhyp.h"
#include "ipod_image.h"
#include "ipod_io_memory.h"
#include "ipod_memory.h"

static void quiet(void *, const char *, va_list) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ipod_error_set_func(quiet, nullptr);
  if (size < 4 || size > 0x7FFFFFFF || std::memcmp(data, "mhbd", 4) != 0) return 0;
  const unsigned long live = ipod_memory_allocs - ipod_memory_frees;
  auto *block = static_cast<unsigned char *>(ipod_memory_alloc(size));
  auto *image = static_cast<ipod_image_t>(ipod_memory_alloc(sizeof(ipod_image_struct)));
  std::memcpy(block, data, size);
  // Podcast data sets are kept as read or read like playlists, as the last
  // byte says (a database file decides by its data sets).
  *image = ipod_image_struct{block, (uint32_t)size, 1, nullptr, data[size - 1] & 1, 0, nullptr, -1};
  ipod_io_t io = ipod_io_memory_new_from_memory(block, (uint32_t)size);
  io->image = image;
  ipod_atom root = ipod_atom_read_next(io, 0);
  ipod_io_memory_free(io);
  ipod_image_unref(image);
  if (!root) return 0;
  ipod_atom_list tracks = ipod_atom_mhbd_track_list(root);
  ipod_string s = nullptr;
  for (uint32_t i = 0; i < ipod_atom_list_length(tracks); i++) {
    ipod_atom track = tracks->items[i];
    for (int type = 1; type <= 16; type++) {
      s = ipod_atom_mhit_get_text_utf8(track, type, s);
      ipod_atom_mhit_has_text(track, type);
    }
    ipod_atom_mhit_get_attribute(track, 2000);
  }
  ipod_atom_list playlists = ipod_atom_mhbd_playlist_list(root);
  for (uint32_t i = 0; i < ipod_atom_list_length(playlists); i += 2)
    if (ipod_atom_mhyp_track_item_count(playlists->items[i]) > 0)
      ipod_atom_mhyp_get_track_item_by_index(playlists->items[i], 0);
  // A change unpacks the first track's texts.
  ipod_atom changed = ipod_atom_list_length(tracks) > 0 ? tracks->items[0] : nullptr;
  if (changed) ipod_atom_mhit_set_text_utf8(changed, 1, "changed");
  if (s) ipod_string_free(s);
  ipod_atom_mhbd_note_index_changes(root, ~(1u << 1), changed ? &changed : nullptr, changed ? 1 : 0);
  ipod_atom_prepare_to_write(root, root, 0);
  ipod_atom_mhbd_forget_index_changes(root);
  ipod_io_t out = ipod_io_memory_new();
  if (out) {
    ipod_atom_write(root, out, 0);
    ipod_io_memory_free(out);
  }
  ipod_atom_free(root);
  // A freed database leaves no block behind.
  if (ipod_memory_allocs - ipod_memory_frees != live) __builtin_trap();
  return 0;
}
