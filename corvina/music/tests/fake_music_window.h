// The main window's "iPod" page as plain state, for the music tests.
#pragma once

#include "music/music_window.h"

namespace corvina::music::test {

// Keeps every MusicWindow call as public fields, so tests set inputs such as organise and read
// back what the code under test showed.
class FakeMusicWindow : public MusicWindow {
 public:
  SongListControl& songList() override { return list; }
  // Panel 1 sets status and appends to statusHistory. Any other panel number overwrites songCount,
  // which keeps no history.
  void setStatusPanel(int panel, const std::string& text) override {
    (panel == 1 ? status : songCount) = text;
    if (panel == 1) statusHistory.push_back(text);
  }
  // Each call resets the value to 0, so a test sees only the last run's progress.
  void startProgress(int maximum) override {
    progressMax = maximum;
    progressValue = 0;
    progressVisible = true;
  }
  void setProgress(int value) override { progressValue = value; }
  int progress() const override { return progressValue; }
  void hideProgress() override { progressVisible = false; }
  bool organiseIntoFolders() const override { return organise; }
  void setCancelVisible(bool on) override { cancelVisible = on; }
  void setCancelEnabled(bool on) override { cancelEnabledFlag = on; }
  bool cancelEnabled() const override { return cancelEnabledFlag; }
  void setGetInfoEnabled(bool on) override { getInfo = on; }
  void setCopySelectedEnabled(bool on) override { copySelected = on; }
  void setPlayEnabled(bool on) override { play = on; }
  void setStopEnabled(bool on) override { stop = on; }

  SongTable list;
  std::string status, songCount;
  std::vector<std::string> statusHistory;
  int progressMax = 0, progressValue = 0;
  // cancelEnabledFlag starts true while every other flag starts false.
  bool progressVisible = false, organise = false, cancelVisible = false, cancelEnabledFlag = true;
  bool getInfo = false, copySelected = false, play = false, stop = false;
};

}  // namespace corvina::music::test
