/*
 * Builds a fake device tree for the tests and a helper that renames the first track and flushes.
 * The constructor creates iPod_Control/iTunes and the numbered music folders.
 */
#include "device_fixture.h"

#include <cstdio>

#include "ipod.h"

DeviceFolder::DeviceFolder(int music_folders) {
  make_dirs(dir / "iPod_Control/iTunes");
  for (int i = 0; i < music_folders; i++) {
    char name[40];
    // %02d names the folders F00 to F19 for the default 20. Past 99 the name gets three digits,
    // still well within 40 bytes.
    snprintf(name, sizeof name, "iPod_Control/Music/F%02d", i);
    make_dirs(dir / name);
  }
}

int flush_with_first_title(const std::string &root, const char *title) {
  ipod_t ipod = ipod_new(root.c_str());
  if (!ipod) return -2;
  ipod_track_t t = ipod_track_get_by_index(ipod, 0);
  ipod_track_set_text(t, IPOD_TITLE, title);
  ipod_track_free(t);
  int flushed = ipod_flush(ipod);
  ipod_free(ipod);
  return flushed;
}
