// Where music files live on the device: unique new locations and the
// checked turn of a stored location into a file path.
#include "ipod.h"
#include "ipod_atom_mhit.h"
#include "ipod_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads the track's stored location (text type 2) and refuses it unless ipod_location_is_safe
// accepts it. It then turns the ':' separators into '/' and appends the result to the device root.
// The caller owns the returned path, which is null when the location is missing or refused or the
// join fails; caller only names the function in messages.
ipod_string ipod_track_file_path(ipod_track_t track, const char *caller) {
  ipod_string location = ipod_atom_mhit_get_text_utf8(track->track, 2, nullptr);
  if (!location) return nullptr;
  if (!ipod_location_is_safe(location)) {
    ipod_error("%s(): Track %lu has no usable location \"%s\"\n", caller,
               (unsigned long)ipod_atom_mhit_get_attribute(track->track, 2000), location);
    ipod_string_free(location);
    return nullptr;
  }
  // For example ":iPod_Control:Music:F03:ABCD.mp3" becomes "/iPod_Control/Music/F03/ABCD.mp3",
  // which then follows root_path directly.
  ipod_string_replace_char(location, ':', '/');
  ipod_string path = ipod_path_join(caller, track->ipod->root_path, location, nullptr);
  ipod_string_free(location);
  return path;
}

// Folder names are "F" plus at least two digits, so k=7 gives "F07"; the 16-byte buffer holds
// every k below 100.
static void folder_name(char *out, size_t room, int k) { snprintf(out, room, "F%02d", k); }

ipod_string ipod_unique_track_location(ipod_atom_list, ipod_t ipod, const char *extension) {
  if (!ipod || !ipod->root_path) return nullptr;
  if (!extension) extension = ".mp3";
  const char *caller = "ipod_unique_track_location";
  ipod_string music = ipod_path_join(caller, ipod->root_path, "/iPod_Control/Music/", nullptr);
  if (!music) return nullptr;
  char name[16];
  int n = 0;
  // Counts the consecutive folders F00, F01, ... that exist, stopping at the first gap or at 100;
  // with F00 to F04 present and F05 absent, n ends at 5 and only those five are used.
  while (n < 100) {
    folder_name(name, sizeof name, n);
    ipod_string folder = ipod_path_join(caller, music, name, nullptr);
    if (!folder) {
      ipod_string_free(music);
      return nullptr;
    }
    bool exists = ipod_directory_exists(folder);
    ipod_string_free(folder);
    if (!exists) break;
    n++;
  }
  if (n == 0) {
    ipod_error("ipod_unique_track_location(): No music folder under %s\n", music);
    ipod_string_free(music);
    return nullptr;
  }
  ipod_string result = nullptr;
  // Picks a random counted folder and four random capital letters until no such file exists yet,
  // then returns it in the stored ':' form that ipod_track_file_path converts back; a failed join
  // ends the loop with null.
  while (!result) {
    int k = (int)(random() % n);
    char letters[5];
    for (int i = 0; i < 4; i++) letters[i] = (char)('A' + random() % 26);
    letters[4] = 0;
    folder_name(name, sizeof name, k);
    ipod_string candidate = ipod_path_join(caller, music, name, "/", letters, extension, nullptr);
    if (!candidate) break;
    bool taken = ipod_file_exists(candidate);
    ipod_string_free(candidate);
    if (taken) continue;
    result = ipod_path_join(caller, ":iPod_Control:Music:", name, ":", letters, extension, nullptr);
    if (!result) break;
  }
  ipod_string_free(music);
  return result;
}

// The same search with no atom list passed.
ipod_string ipod_unique_track_location_wrapper(ipod_t ipod, const char *extension) {
  return ipod_unique_track_location(nullptr, ipod, extension);
}
