/*
 * QtMusicPage implements MusicWindow over the Qt widgets in MusicPageControls, and each
 * MusicWindow call maps onto one widget. Its constructor wires the buttons, menu actions and list
 * header to the music workflows. The song info panel sits in a scroll area inside getInfo, and
 * showSongInfo and hideSongInfo ask the window to lay out again. Row clicks and the play and stop
 * commands go to player_.
 */
#include "qt_music_page.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/status_bar.h"
#include "controls/xp_progress_bar.h"
#include "music/export_songs.h"
#include "music/list_sort.h"
#include "music/load_ipod_music.h"
#include "music/song_info_panel.h"

namespace corvina::music {

QtMusicPage::QtMusicPage(const MusicPageControls& controls, QObject* parent)
    : QObject(parent), c_(controls), list_(controls.listiPod) {
  // The panel scrolls when the window leaves it less than its full height.
  auto* scroller = new QScrollArea(c_.getInfo);
  scroller->setFrameShape(QFrame::NoFrame);
  // The panel takes the viewport's width and the horizontal bar is off, so only vertical scrolling
  // happens.
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panel_ = new SongInfoPanel;
  scroller->setWidget(panel_);
  auto* layout = new QVBoxLayout(c_.getInfo);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller);
  connect(panel_, &SongInfoPanel::closeRequested, this, [this] { hideSongInfo(); });

  // The list sorts only when told to: a header click sorts ascending, always.
  c_.listiPod->setSortingEnabled(false);
  c_.listiPod->header()->setSectionsClickable(true);
  connect(c_.listiPod->header(), &QHeaderView::sectionClicked, this,
          [this](int section) { ListSort(list_, section + 1, kSortAscending); });
  connect(c_.listiPod, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    // The row index is the position among top-level items, and it is -1 for an item that is not
    // top-level.
    player_.rowClicked(*this, c_.listiPod->indexOfTopLevelItem(item));
  });
  // Mouse events reach the viewport, not the tree widget, so the filter is installed there.
  c_.listiPod->viewport()->installEventFilter(this);

  // The Command10 button and the copy menu entry pass a mode other than "ALL", so only the
  // selected row is copied; Command11 copies every row.
  connect(c_.Command9, &QPushButton::clicked, this, [this] { loadiPodMusic(*this, c_.ipodDrive()); });
  connect(c_.Command10, &QPushButton::clicked, this, [this] { exportSongs(*this, ""); });
  connect(c_.Command11, &QPushButton::clicked, this, [this] { exportSongs(*this, "ALL"); });
  // Pressing Cancel only disables the button. That disabled state is what cancelEnabled then
  // reports.
  connect(c_.cmdCancel, &QPushButton::clicked, this, [this] { c_.cmdCancel->setEnabled(false); });
  connect(c_.mnuGetInfo, &QAction::triggered, this, [this] { showSongInfo(); });
  connect(c_.mnuCopytoComputer, &QAction::triggered, this, [this] { exportSongs(*this, ""); });
  connect(c_.mnuPlay, &QAction::triggered, this, [this] { player_.play(*this); });
  connect(c_.mnuStop, &QAction::triggered, this, [this] { player_.stop(*this); });
}

bool QtMusicPage::eventFilter(QObject* watched, QEvent* event) {
  // The popup opens when the right button is released, at the cursor. The event is still passed
  // on, so the default handling goes ahead.
  if (watched == c_.listiPod->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    c_.mnuMusicPopupMenu->popup(QCursor::pos());
  return QObject::eventFilter(watched, event);
}

void QtMusicPage::showSongInfo() {
  panel_->GetSongInfo(player_.selectedSongPath());
  // The panel is refilled even when it is already shown. Only the change from hidden to shown
  // triggers a relayout.
  if (!c_.getInfo->isHidden()) return;
  c_.getInfo->show();
  if (c_.relayout) c_.relayout();  // the window gives the panel its height
}

void QtMusicPage::hideSongInfo() {
  c_.getInfo->hide();
  if (c_.relayout) c_.relayout();  // the song list takes the room back
}

void QtMusicPage::setStatusPanel(int panel, const std::string& text) {
  // The interface text is UTF-8, which is what fromStdString expects.
  c_.StatusBar1->setPanelText(panel, QString::fromStdString(text));
}

void QtMusicPage::startProgress(int maximum) {
  // The value is reset to 0 before the bar is shown, so a previous run's position never appears at
  // the start.
  c_.ProgressBar1->setMin(0);
  c_.ProgressBar1->setMax(maximum);
  c_.ProgressBar1->setValue(0);
  c_.ProgressBar1->setVisible(true);
}

void QtMusicPage::setProgress(int value) { c_.ProgressBar1->setValue(value); }
int QtMusicPage::progress() const { return c_.ProgressBar1->Value(); }
void QtMusicPage::hideProgress() { c_.ProgressBar1->setVisible(false); }
bool QtMusicPage::organiseIntoFolders() const { return c_.chkOrganize->isChecked(); }
void QtMusicPage::setCancelVisible(bool visible) { c_.cmdCancel->setVisible(visible); }
void QtMusicPage::setCancelEnabled(bool enabled) { c_.cmdCancel->setEnabled(enabled); }
bool QtMusicPage::cancelEnabled() const { return c_.cmdCancel->isEnabled(); }
void QtMusicPage::setGetInfoEnabled(bool enabled) { c_.mnuGetInfo->setEnabled(enabled); }
void QtMusicPage::setCopySelectedEnabled(bool enabled) { c_.mnuCopytoComputer->setEnabled(enabled); }
void QtMusicPage::setPlayEnabled(bool enabled) { c_.mnuPlay->setEnabled(enabled); }
void QtMusicPage::setStopEnabled(bool enabled) { c_.mnuStop->setEnabled(enabled); }

}  // namespace corvina::music
