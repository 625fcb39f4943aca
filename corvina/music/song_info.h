// The song information panel's contents: a song's tag and stream facts under
// their captions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "music/song_tag.h"
#include "music/stream_info.h"

namespace corvina::music {

// Caption and value, in the panel's order: Title, Artist, Album, Track #,
// Length, Copyrighted, Bitrate, Genre, Year, Path on iPod, Comments.
using SongInfoLines = std::vector<std::pair<std::string, std::string>>;

SongInfoLines songInfoLines(const std::string& path, const SongTag& tag, const StreamInfo& stream);

// Reads the song's tag and stream facts and lays them out.
SongInfoLines readSongInfo(const std::string& path);

// 185 seconds: "3:05".
std::string formatLength(int seconds);

}  // namespace corvina::music
