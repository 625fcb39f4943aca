// Copying songs of the list from the iPod to a folder of the computer, named
// after their tags, optionally sorted into artist and album folders.
#pragma once

#include <string>

#include "music/music_window.h"

namespace corvina::music {

// A track text for a file name: "3/12" gives "03", "12/15" gives "12"; the
// characters Windows file names forbid are removed.
std::string cleanFileName(const std::string& track);

// A tag text (title, artist, album) as one file or folder name: forbidden and
// control characters are removed, and so are trailing dots and blanks, which
// Windows drops from names. A name left empty (".", "..") gets `fallback`.
std::string safeName(const std::string& text, const std::string& fallback);

// Where a row goes in the export folder (which ends in a backslash), as a
// host name: the tag texts in UTF-8. Within one export a name already
// written gets " (2)", " (3)", ... before its extension.
std::string organisedName(const std::string& exportFolder, const SongRow& row);
std::string plainName(const std::string& exportFolder, const SongRow& row);

// Mode "ALL" copies every row, any other mode the selected one.
void exportSongs(MusicWindow& window, const std::string& mode);

}  // namespace corvina::music
