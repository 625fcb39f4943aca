// The ID3v2 tag reader: v2.2, v2.3 and v2.4 tags at the start of a file,
// tags chained by SEEK frames, and a v2.4 tag appended at the end (found by
// its footer, also in front of an ID3v1 block). ID3v1 fields are not read.
#pragma once

#include <cstdint>
#include <string>

#include "music/genres.h"
#include "music/id3_text.h"
#include "music/song_tag.h"

namespace corvina::platform {
class ReadOnlyFile;
}

namespace corvina::music {

// Fills `tag` from the file's ID3v2 tag(s); true when a tag was found. A file
// that cannot be opened gives false and leaves the record as it was. Faulty
// tags never fail: the fields read before the fault are kept.
bool readID3(const std::string& windowsPath, SongTag& tag);
// The same for a file already open.
bool readID3(const platform::ReadOnlyFile& file, SongTag& tag);

void clearTag(SongTag& tag);

// The value of one frame, by its id (3 or 4 raw bytes) and data.
std::string decodeFrame(const std::string& id, const uint8_t* bytes, std::ptrdiff_t count);

}  // namespace corvina::music
