// The scan of the iPod's music folders: every file's tag is read, files with
// a title are listed, and the list is ordered by artist, album and track.
#pragma once

#include <string>
#include <vector>

#include "music/music_window.h"

namespace corvina::music {

// The music folder n on the iPod: F00 ... F09, then F10, F11, ...
std::string musicFolder(const std::string& ipodDrive, int n);

// Number of music folders from F00 on, up to the first missing one.
int countMusicFolders(const std::string& ipodDrive);

// The row of one file; a one-character track gets a leading "0".
SongRow songRowOf(const std::string& path, const struct SongTag& tag);

// The whole scan, with its three fixed pauses (1.5 s, 2 s and 1 s).
void loadiPodMusic(MusicWindow& window, const std::string& ipodDrive);

}  // namespace corvina::music
