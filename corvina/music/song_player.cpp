/*
 * Keeps the popup menu's Play and Stop items and the status line in step with one media player at
 * a time. rowClicked records the clicked row's path, and play builds a new player for the list's
 * selected row. The player's error callback and stop both clear the playing flag.
 */
#include "song_player.h"

namespace corvina::music {

void SongPlayer::rowClicked(MusicWindow& window, int row) {
  window.setCopySelectedEnabled(true);
  if (playing_) {
    window.setStopEnabled(true);
  } else {
    window.setPlayEnabled(true);
    window.setStopEnabled(false);
  }
  // A row out of range leaves the earlier path in place.
  if (row >= 0 && row < window.songList().rowCount()) selectedSongPath_ = window.songList().row(row).path;
}

void SongPlayer::play(MusicWindow& window) {
  // The old player is released first, even when nothing is selected and nothing new plays.
  player_.reset();
  SongListControl& list = window.songList();
  const int selected = list.selectedRow();
  if (selected < 0) return;
  const SongRow row = list.row(selected);
  const std::string name = row.artist + " - " + row.title;
  player_ = platform::createMediaPlayer();
  // A file the player cannot render, or a machine that cannot play at all,
  // is told on the status line; nothing plays.
  if (!player_ || !player_->renderFile(row.path)) {
    // The player's failure text is added only when there is one, as in ": Cannot play Band - Song
    // - reason".
    const std::string why = player_ && !player_->failure.empty() ? " - " + player_->failure : "";
    player_.reset();
    playing_ = false;
    setStatus(window, ": Cannot play " + name + why);
    return;
  }
  // The callback captures this and window by reference, so both must outlive the player.
  player_->onError = [this, &window, name](const std::string&) {
    playing_ = false;
    setStatus(window, ": Cannot play " + name);
  };
  playing_ = true;
  setStatus(window, ": Playing " + name);
  player_->run();
}

void SongPlayer::stop(MusicWindow& window) {
  if (player_) player_->stop();
  playing_ = false;
  setStatus(window, ": Idle");
}

}  // namespace corvina::music
