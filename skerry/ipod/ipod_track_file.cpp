// A track's file on the device, reached only below iPod_Control/Music and
// never through a link: the location comes from the database, which any
// program may have written, and a folder used as a device may hold links
// (a real device is FAT and has none).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ipod_atom_mhit.h"
#include "ipod_internal.h"

namespace {

// Splits the location in place into its parts (":" and "/" both separate
// them once it is a path); false for a location that does not name a file
// below the music folders.
bool split_location(char *location, char **parts, int room, int *count) {
  if (location[0] != ':') return false;
  int n = 0;
  for (char *part = location + 1;;) {
    size_t length = std::strcspn(part, ":/");
    bool last = part[length] == 0;
    part[length] = 0;
    if (n == room || length == 0 || !std::strcmp(part, ".") || !std::strcmp(part, "..")) return false;
    parts[n++] = part;
    if (last) break;
    part += length + 1;
  }
  *count = n;
  return n >= 3 && !strcasecmp(parts[0], "iPod_Control") && !strcasecmp(parts[1], "Music");
}

// split_location on a copy of the location, made in `copy`.
bool split_copy(const char *location, char (&copy)[1024], char *(&parts)[32], int *count) {
  size_t n = std::strlen(location);
  if (n >= sizeof copy) return false;
  std::memcpy(copy, location, n + 1);
  return split_location(copy, parts, 32, count);
}

// The folders of the parts but the last opened one by one below the root,
// never through a link; the last folder's descriptor, or -1 (errno set).
int open_folder(const char *root, char **parts, int count) {
  int folder = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; folder >= 0 && i + 1 < count; i++) {
    int next = openat(folder, parts[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    folder = next;
  }
  return folder;
}

// A file in the folder opened without following a link, kept only when it
// is a regular file; -1 (errno set) otherwise.
int open_regular_file(int folder, const char *name, int flags) {
  int fd = openat(folder, name, flags | O_NOFOLLOW | O_CLOEXEC, 0644);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    fd = -1;
    errno = EINVAL;
  }
  return fd;
}

// The folder of a location given as text, and the file's name in `copy`;
// -1 (errno set) for an unsafe location or an unreachable folder.
int open_location_folder(ipod_t ipod, const char *location, char (&copy)[1024], const char **name) {
  char *parts[32];
  int count = 0;
  if (!split_copy(location, copy, parts, &count)) {
    errno = EINVAL;
    return -1;
  }
  *name = parts[count - 1];
  return open_folder(ipod->root_path, parts, count);
}

}  // namespace

int ipod_location_is_safe(const char *location) {
  char copy[1024];
  char *parts[32];
  int count;
  return location && split_copy(location, copy, parts, &count) ? 1 : 0;
}

// The folder holding the track's file, opened part by part below the root
// without following links; its descriptor, with *name set to the file's
// name inside the location block (freed by the caller), or -1.
static int open_track_folder(ipod_track_t track, ipod_string *location, const char **name, const char *caller) {
  *location = ipod_atom_mhit_get_text_utf8(track->track, 2, nullptr);
  if (!*location) return -1;
  char *parts[32];
  int count = 0;
  ipod_string shown = ipod_string_new_from(*location);
  if (!split_location(*location, parts, 32, &count)) {
    ipod_error("%s(): Track %lu has no usable location \"%s\"\n", caller,
               (unsigned long)ipod_atom_mhit_get_attribute(track->track, 2000), shown ? shown : "");
    if (shown) ipod_string_free(shown);
    errno = EINVAL;
    return -1;
  }
  int folder = open_folder(track->ipod->root_path, parts, count);
  if (folder < 0) ipod_error("%s(): Can't reach the folder of %s (%s)\n", caller, shown ? shown : "", std::strerror(errno));
  if (shown) ipod_string_free(shown);
  *name = parts[count - 1];
  return folder;
}

int ipod_track_file_open(ipod_track_t track, int flags, const char *caller) {
  ipod_string location;
  const char *name;
  int folder = open_track_folder(track, &location, &name, caller);
  int fd = folder >= 0 ? open_regular_file(folder, name, flags) : -1;
  int saved = errno;
  if (folder >= 0) {
    if (fd < 0) ipod_error("%s(): Can't open %s (%s)\n", caller, name, std::strerror(saved));
    close(folder);
  }
  if (location) ipod_string_free(location);
  errno = saved;
  return fd;
}

int ipod_track_file_delete(ipod_track_t track, const char *caller) {
  ipod_string location;
  const char *name;
  int folder = open_track_folder(track, &location, &name, caller);
  // Without AT_REMOVEDIR a folder is never removed; a link is removed
  // itself, not what it points to.
  int result = folder >= 0 ? unlinkat(folder, name, 0) : -1;
  if (folder >= 0) close(folder);
  if (location) ipod_string_free(location);
  return result;
}

int ipod_location_file_open(ipod_t ipod, const char *location, int flags) {
  char copy[1024];
  const char *name;
  int folder = open_location_folder(ipod, location, copy, &name);
  if (folder < 0) return -1;
  int fd = open_regular_file(folder, name, flags);
  int saved = errno;
  close(folder);
  errno = saved;
  return fd;
}

int ipod_location_file_delete(ipod_t ipod, const char *location) {
  char copy[1024];
  const char *name;
  int folder = open_location_folder(ipod, location, copy, &name);
  if (folder < 0) return -1;
  int result = unlinkat(folder, name, 0);
  close(folder);
  return result;
}
