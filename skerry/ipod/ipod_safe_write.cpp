/*
 * Writes a file by first writing a complete temporary copy beside it and then renaming that copy
 * over the target, so the target holds either its old bytes or all of the new ones.
 * ipod_write_temporary_file removes leftovers of earlier interrupted writes, creates the copy with
 * mkstemp, runs the caller's writer through the optional stream wrapper and syncs the data.
 * ipod_replace_with_temporary_file renames the copy and then syncs the folder, while
 * ipod_discard_temporary_file drops it instead. ipod_write_file_safely chains the first two;
 * callers that split them pass each returned name to one of replace or discard, both of which free
 * it.
 */
#include "ipod_error.h"
#include "ipod_internal.h"
#include "ipod_io_file.h"
#include "ipod_string.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// When set, the writer gets the stream this hook returns for the file's stream, and write_failed
// is then checked on that returned stream.
ipod_write_stream_wrapper g_ipod_write_stream_wrapper = nullptr;
void *g_ipod_write_stream_wrapper_data = nullptr;

// Makes the rename itself durable.
static void sync_folder_of(const char *path) {
  ipod_string folder = ipod_string_new_from(path);
  if (!folder) return;
  char *slash = std::strrchr(folder, '/');
  if (slash) *slash = 0;
  // A path without a slash names a file in the current folder; a path whose only slash is its
  // first character, such as "/x", leaves folder empty after the cut, so the root is opened.
  int fd = open(slash ? (folder[0] ? folder : "/") : ".", O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  ipod_string_free(folder);
}

// Temporary names are the target path, this marker and the six characters mkstemp fills in, for
// example "iTunesDB.new-a1B2c3".
static const char temp_marker[] = ".new-";

// A write killed half-way leaves its temporary file behind; the next write
// of the same file removes such leftovers (their names are ours alone).
static void remove_leftovers(const char *path) {
  ipod_string folder = ipod_string_new_from(path);
  if (!folder) return;
  char *slash = std::strrchr(folder, '/');
  // name points into path, not into folder, so cutting folder at the slash leaves name whole.
  const char *name = slash ? slash + 1 : path;
  if (slash) *slash = 0;
  size_t name_length = std::strlen(name), marker_length = std::strlen(temp_marker);
  DIR *dir = opendir(slash ? (folder[0] ? folder : "/") : ".");
  while (dir) {
    struct dirent *entry = readdir(dir);
    if (!entry) break;
    const char *e = entry->d_name;
    // Only names exactly as long as the target's name plus the marker plus six characters,
    // starting with both, are removed: "iTunesDB.new-abcdef" goes, but "iTunesDB.new-abcdefg" and
    // another file's temporary stay.
    if (std::strlen(e) == name_length + marker_length + 6 && std::strncmp(e, name, name_length) == 0 &&
        std::strncmp(e + name_length, temp_marker, marker_length) == 0) {
      ipod_string leftover = ipod_path_join("ipod_write_file_safely", folder, "/", e, nullptr);
      if (leftover) {
        unlink(leftover);
        ipod_string_free(leftover);
      }
    }
  }
  if (dir) closedir(dir);
  ipod_string_free(folder);
}

ipod_string ipod_write_temporary_file(const char *path, ipod_file_writer writer, void *context,
                                     const char *caller) {
  remove_leftovers(path);
  ipod_string temp = ipod_path_join(caller, path, temp_marker, "XXXXXX", nullptr);
  if (!temp) {
    ipod_error("%s(): Can't write %s, left unchanged\n", caller, path);
    return nullptr;
  }
  int fd = mkstemp(temp);
  if (fd < 0) {
    ipod_error("%s(): Can't write %s (%s)\n", caller, path, std::strerror(errno));
    ipod_string_free(temp);
    return nullptr;
  }
  struct stat old;
  // The new file takes the permission bits of the file it will replace, or 0644 when there is
  // none, because mkstemp creates it with 0600.
  fchmod(fd, stat(path, &old) == 0 ? (old.st_mode & 07777) : 0644);
  FILE *file = fdopen(fd, "w+b");
  ipod_io_t io = file ? ipod_io_file_new(file) : nullptr;
  bool ok = io != nullptr;
  if (ok) {
    ipod_io_t target = g_ipod_write_stream_wrapper
                           ? g_ipod_write_stream_wrapper(io, g_ipod_write_stream_wrapper_data)
                           : io;
    writer(target, context);
    // Success needs no write_failed on the stream the writer used and a flush of the io returning
    // 0; the io is freed before the FILE is flushed and synced, so the data is on disk before any
    // rename.
    ok = !target->write_failed && ipod_io_file_flush(io) == 0;
    ipod_io_file_free(io);
    // Each call sits to the left of "&& ok", so flush, sync and close all run even after an
    // earlier failure.
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
  }
  // fclose also closes fd; the descriptor is closed directly only when fdopen failed.
  if (file)
    ok = fclose(file) == 0 && ok;
  else
    close(fd);
  if (!ok) {
    ipod_error("%s(): Can't write %s, left unchanged\n", caller, path);
    unlink(temp);
    ipod_string_free(temp);
    return nullptr;
  }
  return temp;
}

// Takes ownership of temp and frees it on both paths; when the rename fails the temporary is
// unlinked and the old file stays as it was.
int ipod_replace_with_temporary_file(ipod_string temp, const char *path, const char *caller) {
  bool ok = rename(temp, path) == 0;
  if (!ok) {
    ipod_error("%s(): Can't write %s (%s), left unchanged\n", caller, path, std::strerror(errno));
    unlink(temp);
  } else {
    // The folder is synced after the rename so the new entry survives a crash; a failed sync is
    // not reported.
    sync_folder_of(path);
  }
  ipod_string_free(temp);
  return ok ? 0 : -1;
}

void ipod_discard_temporary_file(ipod_string temp) {
  if (!temp) return;
  unlink(temp);
  ipod_string_free(temp);
}

int ipod_write_file_safely(const char *path, ipod_file_writer writer, void *context, const char *caller) {
  ipod_string temp = ipod_write_temporary_file(path, writer, context, caller);
  return temp ? ipod_replace_with_temporary_file(temp, path, caller) : -1;
}
