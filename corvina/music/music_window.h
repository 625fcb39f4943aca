// What the music workflows use of the main window's "iPod" page: the song
// list, the status bar with its progress bar, the "Backup Songs" buttons and
// the song popup menu. The main window implements it; tests use a fake.
#pragma once

#include <string>

#include "music/song_list.h"

namespace corvina::music {

class MusicWindow {
 public:
  virtual ~MusicWindow() = default;

  virtual SongListControl& songList() = 0;
  // Panel 1 (status) and panel 2 (song count) of the status bar, in UTF-8.
  virtual void setStatusPanel(int panel, const std::string& text) = 0;

  // The progress bar: shown from 0 with a maximum, advanced, hidden.
  virtual void startProgress(int maximum) = 0;
  virtual void setProgress(int value) = 0;
  virtual int progress() const = 0;
  virtual void hideProgress() = 0;

  // "Organise Into Folders".
  virtual bool organiseIntoFolders() const = 0;
  // The Cancel button: pressing it disables it.
  virtual void setCancelVisible(bool visible) = 0;
  virtual void setCancelEnabled(bool enabled) = 0;
  virtual bool cancelEnabled() const = 0;

  // Entries of the song popup menu.
  virtual void setGetInfoEnabled(bool enabled) = 0;
  virtual void setCopySelectedEnabled(bool enabled) = 0;
  virtual void setPlayEnabled(bool enabled) = 0;
  virtual void setStopEnabled(bool enabled) = 0;
};

// A status text: the localized word for "Status" followed by `text`
// (": Loading iPod", a Windows-1252 text like the tags it may hold), on
// panel 1.
void setStatus(MusicWindow& window, const std::string& text);

}  // namespace corvina::music
