// A song's tag: the twelve text fields the music backup reads from an ID3v2
// tag. Texts are single-byte (Windows-1252) with CR LF line ends.
#pragma once

#include <string>

namespace corvina::music {

struct SongTag {
  std::string artist;
  std::string album;
  std::string title;
  std::string year;
  std::string genre;
  std::string comment;
  std::string track;
  std::string encodedBy;
  std::string url;
  std::string copyright;
  std::string composer;
  std::string originalArtist;
};

}  // namespace corvina::music
