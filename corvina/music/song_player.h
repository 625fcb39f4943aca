// Playing the selected song, and the song popup menu's state that follows
// a click on a row: Play, Stop and the selected song's path.
#pragma once

#include <memory>
#include <string>

#include "music/music_window.h"
#include "platform/media_player.h"

namespace corvina::music {

class SongPlayer {
 public:
  // A row was clicked: enables "Copy Selected Song from iPod", Play or Stop,
  // and remembers the row's path as the selected song.
  void rowClicked(MusicWindow& window, int row);
  // Plays the selected row with a new player (the previous one is released).
  void play(MusicWindow& window);
  void stop(MusicWindow& window);

  bool playing() const { return playing_; }
  const std::string& selectedSongPath() const { return selectedSongPath_; }

 private:
  std::unique_ptr<platform::MediaPlayer> player_;
  bool playing_ = false;
  std::string selectedSongPath_;
};

}  // namespace corvina::music
