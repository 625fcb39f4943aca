// The music backup on the main window's "iPod" page: the song list, the
// "Backup Songs" buttons, the song popup menu and the information panel,
// connected to the music workflows.
#pragma once

#include <QObject>

#include <functional>

#include "music/music_window.h"
#include "music/qt_song_list.h"
#include "music/song_player.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace corvina::controls {
class StatusBar;
class XP_ProgressBar;
}  // namespace corvina::controls

namespace corvina::music {

class SongInfoPanel;

// The controls of the page, as the main window made them.
struct MusicPageControls {
  QTreeWidget* listiPod;
  QPushButton *Command9, *Command10, *Command11, *cmdCancel;
  QCheckBox* chkOrganize;
  controls::StatusBar* StatusBar1;
  controls::XP_ProgressBar* ProgressBar1;
  QMenu* mnuMusicPopupMenu;
  QAction *mnuGetInfo, *mnuCopytoComputer, *mnuPlay, *mnuStop;
  QWidget* getInfo;  // the panel's place
  std::function<std::string()> ipodDrive;
  std::function<void()> relayout;  // after the panel was shown or hidden
};

class QtMusicPage : public QObject, public MusicWindow {
  Q_OBJECT
 public:
  QtMusicPage(const MusicPageControls& controls, QObject* parent);

  SongListControl& songList() override { return list_; }
  void setStatusPanel(int panel, const std::string& text) override;
  void startProgress(int maximum) override;
  void setProgress(int value) override;
  int progress() const override;
  void hideProgress() override;
  bool organiseIntoFolders() const override;
  void setCancelVisible(bool visible) override;
  void setCancelEnabled(bool enabled) override;
  bool cancelEnabled() const override;
  void setGetInfoEnabled(bool enabled) override;
  void setCopySelectedEnabled(bool enabled) override;
  void setPlayEnabled(bool enabled) override;
  void setStopEnabled(bool enabled) override;

  SongPlayer& player() { return player_; }
  SongInfoPanel* infoPanel() const { return panel_; }
  // "Get Info": fills the panel with the selected song and shows it.
  void showSongInfo();
  // "Close" on the panel: hides it.
  void hideSongInfo();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MusicPageControls c_;
  QtSongList list_;
  SongPlayer player_;
  SongInfoPanel* panel_ = nullptr;
};

}  // namespace corvina::music
