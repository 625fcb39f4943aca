// The music window the benchmarks export and scan through: a song table and
// a progress value, nothing drawn.
#pragma once

#include <string>

#include "music/music_window.h"

namespace bench {

class PlainWindow : public corvina::music::MusicWindow {
 public:
  corvina::music::SongListControl& songList() override { return list; }
  void setStatusPanel(int, const std::string&) override {}
  void startProgress(int) override { value = 0; }
  void setProgress(int v) override { value = v; }
  int progress() const override { return value; }
  void hideProgress() override {}
  bool organiseIntoFolders() const override { return false; }
  void setCancelVisible(bool) override {}
  void setCancelEnabled(bool) override {}
  bool cancelEnabled() const override { return true; }
  void setGetInfoEnabled(bool) override {}
  void setCopySelectedEnabled(bool) override {}
  void setPlayEnabled(bool) override {}
  void setStopEnabled(bool) override {}
  corvina::music::SongTable list;
  int value = 0;
};

}  // namespace bench
