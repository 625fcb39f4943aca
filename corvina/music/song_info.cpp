/*
 * Builds the panel's caption/value pairs from a song's tag and its stream facts, writing the
 * length as minutes:seconds and the bit rate with its VBR or CBR mode.
 */
#include "song_info.h"

#include "music/mdl_id3.h"

namespace corvina::music {

std::string formatLength(int seconds) {
  // A negative length shows as "0:00".
  if (seconds < 0) seconds = 0;
  std::string s = std::to_string(seconds % 60);
  // Seconds are padded to two digits: 65 gives "1:05" and 600 gives "10:00".
  return std::to_string(seconds / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

SongInfoLines songInfoLines(const std::string& path, const SongTag& tag, const StreamInfo& stream) {
  return {
      {"Title:", tag.title},
      {"Artist:", tag.artist},
      {"Album:", tag.album},
      {"Track #:", tag.track},
      {"Length:", formatLength(stream.lengthSeconds)},
      {"Copyrighted:", stream.copyrighted ? "Yes" : "No"},
      {"Bitrate:", std::to_string(stream.bitrate) + " kbps/sec, " + (stream.vbr ? "VBR" : "CBR")},
      {"Genre:", tag.genre},
      {"Year:", tag.year},
      {"Path on iPod:", path},
      {"Comments:", tag.comment},
  };
}

SongInfoLines readSongInfo(const std::string& path) {
  SongTag tag;
  StreamInfo stream;
  // Both return values are ignored. A file streamInfo cannot open keeps the default StreamInfo, so
  // Length shows "0:00".
  readID3(path, tag);
  streamInfo(path, stream);
  return songInfoLines(path, tag, stream);
}

}  // namespace corvina::music
