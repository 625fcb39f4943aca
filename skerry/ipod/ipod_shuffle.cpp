// The iTunesSD shuffle database: an 18-byte header and one 558-byte entry
// per track, numbers as 3-byte big-endian values.
#include "ipod_atom_mhbd.h"
#include "ipod_atom_mhit.h"
#include "ipod_internal.h"

#include <cstring>

namespace {

bool ends_with(const ipod_atom_mhit_text_view &view, uint32_t from, const char *ascii) {
  uint32_t n = (uint32_t)strlen(ascii);
  if (view.count - from != n) return false;
  for (uint32_t k = 0; k < n; k++)
    if (ipod_atom_mhit_text_unit(&view, from + k) != (unsigned char)ascii[k]) return false;
  return true;
}

// By the extension after the location's last dot (".mp3" without one).
uint32_t file_type_of(const ipod_atom_mhit_text_view &location) {
  uint32_t dot = location.count;
  for (uint32_t k = 0; k < location.count; k++)
    if (ipod_atom_mhit_text_unit(&location, k) == '.') dot = k;
  if (dot == location.count) return 1;
  if (ends_with(location, dot, ".wav")) return 3;
  if (ends_with(location, dot, ".m4a") || ends_with(location, dot, ".aac")) return 2;
  return 1;
}

}  // namespace

void ipod_write_shuffle_database(ipod_t ipod, ipod_io_t io) {
  ipod_atom_list all = ipod_atom_mhbd_track_list(ipod->database);
  ipod_atom_list tracks = ipod_atom_list_shuffle(ipod_atom_list_shallow_copy(all));
  // A list that could not be copied would make a shuffle file that silently
  // lacks tracks.
  if (!tracks && ipod_atom_list_length(all) > 0) io->write_failed = 1;
  uint32_t count = ipod_atom_list_length(tracks);
  ipod_io_putul3(io, count);
  ipod_io_putul3(io, 0x010600);
  ipod_io_putul3(io, 18);
  ipod_io_putul3(io, 0);
  ipod_io_putul3(io, 0);
  ipod_io_putul3(io, 0);
  for (uint32_t i = 0; i < count; i++) {
    ipod_atom track = tracks->items[i];
    // The location's units are copied as they stand: nothing to allocate.
    ipod_atom_mhit_text_view location{};
    if (!ipod_atom_mhit_text_of_type(track, 2, &location)) location = ipod_atom_mhit_text_view{};
    ipod_io_putul3(io, 558);
    ipod_io_putul3(io, 0x5AA501);
    ipod_io_putul3(io, ipod_atom_mhit_get_attribute(track, 2015));
    ipod_io_putul3(io, 0);
    ipod_io_putul3(io, 0);
    ipod_io_putul3(io, ipod_atom_mhit_get_attribute(track, 2016));
    ipod_io_putul3(io, 0);
    ipod_io_putul3(io, 0);
    ipod_io_putul3(io, 100);
    ipod_io_putul3(io, file_type_of(location));
    ipod_io_putul3(io, 0x200);
    unsigned char field[522] = {0};
    uint32_t n = location.count < 261 ? location.count : 261;
    for (uint32_t k = 0; k < n; k++) {
      uint16_t unit = ipod_atom_mhit_text_unit(&location, k);
      if (unit == ':') unit = '/';
      field[2 * k] = (unsigned char)unit;
      field[2 * k + 1] = (unsigned char)(unit >> 8);
    }
    ipod_io_write(io, field, sizeof field, nullptr);
    ipod_io_putub(io, 1);
    ipod_io_putub(io, 0);
    ipod_io_putub(io, 0);
  }
  if (tracks) ipod_atom_list_free(tracks);
}
