// Importing a local music file: parse it into a new track, name the track
// after the file when its tags gave no title, and copy the file to the
// device as it is parsed. A failed step leaves no track and no file behind.
#include "ipod_track_add.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "ipod_import_copy.h"
#include "ipod_internal.h"
#include "ipod_io_file.h"
#include "ipod_track_from_m4a.h"
#include "ipod_track_from_mp3.h"

namespace {

typedef ipod_track_t (*track_parser)(ipod_t ipod, ipod_io_t io);

// Opens a regular file for reading; null for a missing file, a folder, ...
FILE *open_regular_file(const char *path) {
  FILE *file = std::fopen(path, "rb");
  struct stat st;
  if (file && (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(file);
    file = nullptr;
  }
  return file;
}

// Parses the open file into a new track; the copy, when there is one, takes
// the file's bytes as the parser reads them.
ipod_track_t parse_file(ipod_t ipod, FILE *file, track_parser parse, ipod_import_copy *copy) {
  ipod_io_t io = ipod_io_file_new(file);
  if (io && copy) copy->follow(io);
  ipod_track_t track = io ? parse(ipod, io) : nullptr;
  ipod_io_file_free(io);
  return track;
}

void discard(ipod_track_t track) {
  ipod_track_remove(track);
  ipod_track_free(track);
}

// The parsed track placed at the location and checked: memory that ran out
// while it was read, no audio, no title. Null (reported, the track removed)
// when it fails.
ipod_track_t checked_track(ipod_track_t track, const char *location, const char *name, const char *path,
                           unsigned long failures) {
  if (!track) return nullptr;
  if (ipod_track_set_text(track, IPOD_LOCATION, location) != 1) {
    discard(track);
    return nullptr;
  }
  if (ipod_memory_failures != failures) {
    ipod_error("ipod_track_add_from(): Out of memory while reading %s\n", path);
    discard(track);
    return nullptr;
  }
  // Neither frames nor a movie header: not audio of that kind.
  if (ipod_track_get_attribute(track, IPOD_TRACK_LENGTH) == 0 &&
      ipod_track_get_attribute(track, IPOD_TRACK_SAMPLE_RATE) == 0) {
    ipod_error("ipod_track_add_from(): No audio found in %s\n", path);
    discard(track);
    return nullptr;
  }
  if (!ipod_track_has_text(track, IPOD_TITLE) && ipod_track_set_text(track, IPOD_TITLE, name) != 1) {
    discard(track);
    return nullptr;
  }
  return track;
}

}  // namespace

ipod_track_t ipod_track_add_from(ipod_t ipod, const char *path) {
  if (!ipod || !path) {
    ipod_error("ipod_track_add_from(): No ipod or no path\n");
    return nullptr;
  }
  // The extension of the file's name: a dot in a folder name is no extension.
  const char *name = ipod_file_name_of(path);
  if (name[0] == '/') name++;
  const char *extension = ipod_extension_of(name, ".mp3");

  track_parser parse = nullptr;
  const char *caller = nullptr;
  if (std::strcmp(extension, ".mp3") == 0) {
    parse = ipod_track_from_mp3;
    caller = "ipod_track_add_from_mp3";
  } else if (std::strcmp(extension, ".m4a") == 0) {
    parse = ipod_track_from_m4a;
    caller = "ipod_track_add_from_m4a";
  } else if (std::strcmp(extension, ".wav") == 0) {
    FILE *file = open_regular_file(path);
    if (!file) {
      ipod_error("ipod_track_add_from_wav(): Cannot open file %s\n", path);
      return nullptr;
    }
    std::fclose(file);
    ipod_error("ipod_track_add_from(): WAV files are not imported: %s\n", path);
    return nullptr;
  } else {
    ipod_error("ipod_track_add_from(): Unrecognized file extension for %s\n", path);
    return nullptr;
  }

  // The location is chosen first (a device without music folders takes no
  // track), from the name's extension, so that the copy does not take a dot
  // in a folder name for one.
  ipod_string location = ipod_unique_track_location_wrapper(ipod, extension);
  if (!location) return nullptr;
  FILE *file = open_regular_file(path);
  if (!file) {
    ipod_error("%s(): Cannot open file %s\n", caller, path);
    ipod_string_free(location);
    return nullptr;
  }
  // The file is copied to its place while it is parsed, so that it is read
  // once. Where the place cannot be opened now, the track is parsed alone
  // and the upload afterwards says what is wrong with it.
  int destination = ipod_location_file_open(ipod, location, O_WRONLY | O_CREAT | O_TRUNC);
  ipod_import_copy copy(fileno(file), destination);
  // A tag that could not be read for want of memory would be dropped
  // without a word: such an import fails as a whole.
  unsigned long failures = ipod_memory_failures;
  ipod_track_t track = checked_track(parse_file(ipod, file, parse, destination >= 0 ? &copy : nullptr), location,
                                     name, path, failures);
  // A failed copy (its own message says why) must not leave a track whose
  // file is missing; removing the track deletes what was copied.
  bool copied = track && (destination >= 0 ? copy.finish(path, "the track's file")
                                           : ipod_track_upload(track, path, nullptr, nullptr)) == 0;
  if (track && !copied) {
    discard(track);
    track = nullptr;
  }
  std::fclose(file);
  // A failed parse leaves no track to remove the copy begun with it.
  if (!track && destination >= 0) ipod_location_file_delete(ipod, location);
  ipod_string_free(location);
  return track;
}
