/*
 * Builds the main window and runs its start-up sequence. The constructor creates the widgets
 * first, then the views that drive the status bar and progress bars, the event connections and the
 * plug-ins. Form_Load hides the window and handles the command-line path. It lays the language
 * chooser and both progress bars over the status bar, and adds the tab buttons. It then detects
 * the device, stepping ProgressBar1 through 12 steps before showing the window. Resizing keeps the
 * status-bar overlays in place, and closing the window ends the program.
 */
#include "frm_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QCursor>
#include <QStackedWidget>

#include "bootloader/qt_bootloader_view.h"
#include "controls/status_bar.h"
#include "controls/tab_button2.h"
#include "controls/tab_menu.h"
#include "controls/theme.h"
#include "controls/xp_progress_bar.h"
#include "device/detect_ipod.h"
#include "device/sysinfo.h"
#include "music/qt_music_page.h"
#include "platform/events.h"
#include "pluginhost/special_options.h"
#include "program/app_state.h"
#include "program/language.h"
#include "window/main_menu.h"
#include "video/video_page.h"

namespace corvina {

FrmMain::FrmMain(QWidget* parent) : QWidget(parent) {
  setObjectName("FrmMain");
  setWindowTitle(appTitle());
  mainMenu_ = new MainMenu(this);
  buildWindow();
  // Needs StatusBar1 and both progress bars, so it comes after buildWindow.
  bootloaderView_ = bootloader::makeMainWindowView(
      {this, StatusBar1, ProgressBar1, ProgressBar2, [this](const QString& text) { setStatus(text); }});
  // The Other page's "Convert To MPEG4" frame, once the status bar is built.
  videoPage = new video::VideoPage({this, Combo1, Text3, Text4, Command12, Command13, Command14, ProgressBar1,
                                    [this](const QString& text) { setStatus(text); }});
  // Runs after mainMenu_ exists, since the music page is handed its popup menu and entries.
  connectEvents();
  setMakeSysinfoAction([this] { fixMakeSysinfo(); });
  connectPlugins();
}

FrmMain::~FrmMain() {
  // The action captures this; clearing it keeps later calls from reaching a destroyed window.
  setMakeSysinfoAction(nullptr);
  delete specialOptions_;
}

void FrmMain::connectEvents() {
  connect(TabMenu, &controls::TabMenu::TabClick, this, &FrmMain::TabMenu_TabClick);
  connect(TabMenu, &controls::TabMenu::MenuClick, this, &FrmMain::TabMenu_MenuClick);
  connect(TabButton21, &controls::TabButton2::TabClick1, this, [this] { SSTab2->setCurrentIndex(0); });
  connect(TabButton21, &controls::TabButton2::TabClick2, this, [this] { SSTab2->setCurrentIndex(1); });
  connect(Combo2, &QComboBox::activated, this, [this](int) { Combo2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { fixMakeSysinfo(); });
  connectBootloaderEvents();
  musicPage_ = new music::QtMusicPage(
      {listiPod, Command9, Command10, Command11, cmdCancel, chkOrganize, StatusBar1, ProgressBar1,
       mainMenu_->mnuMusicPopupMenu, mainMenu_->mnuGetInfo, mainMenu_->mnuCopytoComputer, mainMenu_->mnuPlay,
       mainMenu_->mnuStop, getInfo, [] { return app().ipodDrive; }, [this] { resizeForm(); }},
      this);
  // Moving the pointer over the window's background clears the tab strip's
  // hover highlight.
  for (QWidget* background : QList<QWidget*>{ImgBG} + pagePictures) {
    background->setMouseTracking(true);
    background->installEventFilter(this);
  }
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
  // Only clears the highlight; the event still goes on to the base filter and is never consumed.
  if (event->type() == QEvent::MouseMove && (watched == ImgBG || pagePictures.contains(watched)))
    TabMenu->MoveMouseOff();
  return QWidget::eventFilter(watched, event);
}

void FrmMain::Form_Load(const std::string& commandLine) {
  hide();
  app().currentLanguage = "English";
  // Preset 3 is also what Combo1_Click sets for "iPod".
  videoPage->conversion().convPreset = 3;
  // The command line is one path in quotes. The quotes are taken off only
  // when they are there, so an unquoted path keeps its first and last letter.
  // A command line of one character holds no path at all.
  std::string argument = commandLine.size() < 2 ? std::string() : commandLine;
  // Example: a command line of just two quotes passes the size test but becomes empty here, so
  // checkCommands is not called.
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
    argument = argument.substr(1, argument.size() - 2);
  if (!argument.empty()) checkCommands(argument);

  // The language chooser lies over panel 3 of the status bar.
  Combo2->setGeometry(controls::toPixels(StatusBar1->panelLeft(3)), StatusBar1->y(),
                      controls::toPixels(StatusBar1->panelWidth(3) + 5), StatusBar1->height());
  // Rebuilt from empty so a second load does not repeat entries; index 0 matches the "English" set
  // above.
  Combo2->clear();
  Combo2->addItem("English");
  Combo2->addItem("Español");
  Combo2->setCurrentIndex(0);
  Combo2->raise();

  placeProgressBar(ProgressBar2, StatusBar1, 2);
  placeProgressBar(ProgressBar1, StatusBar1, 2);

  ProgressBar1->setVisible(true);
  StatusBar1->setPanelText(1, QString::fromStdString(GetLangText("405")) + ": loading...");
  // Exactly 12 advanceProgress calls follow, so the bar is full just as it is hidden, unless an
  // early return stops the sequence.
  ProgressBar1->setMax(12);

  lblVersion->setText(QString("Version %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));

  TabMenu->AddButton(controls::TabMenu::TabKind, "About");
  advanceProgress();
  TabMenu->AddButton(controls::TabMenu::TabKind, "Bootloader");
  advanceProgress();
  TabMenu->AddButton(controls::TabMenu::MenuKind);
  advanceProgress();
  TabMenu->AddButton(controls::TabMenu::TabKind, "Instillation");
  advanceProgress();
  TabMenu->AddButton(controls::TabMenu::MenuKind);
  advanceProgress();
  TabMenu->AddButton(controls::TabMenu::TabKind, "iPod");
  advanceProgress();
  TabMenu->AddButton(controls::TabMenu::TabKind, "Other");
  advanceProgress();
  TabMenu->SetTabFocus(2);
  advanceProgress();

  resizeForm();
  loadPlugins();
  advanceProgress();

  trace_ << "detectiPod";
  app().ipodDrive = detectiPod();
  // advanceProgress pumps events, and closing the window meanwhile calls EndProgram. Once the
  // program has ended, the sequence stops instead of going on with the remaining steps.
  if (platform::programEnded()) return;
  advanceProgress();

  showDeviceProperties();
  if (platform::programEnded()) return;
  trace_ << "findSysinfo";
  app().ipodGeneration = findSysinfo();
  if (platform::programEnded()) return;
  advanceProgress();

  getLoaderFiles();
  refreshSpecialOptions();
  advanceProgress();

  ProgressBar1->setVisible(false);
  setStatus(QString::fromStdString(GetLangText("406")));
  trace_ << "show";
  show();
}

void FrmMain::advanceProgress() {
  ProgressBar1->setValue(ProgressBar1->Value() + 1);
  // Lets the bar repaint during load, which runs on the GUI thread; user events such as a close
  // can also run here.
  platform::DoEvents();
}

void FrmMain::setStatus(const QString& text) {
  // The localized prefix is looked up on each call, so it follows a language change.
  StatusBar1->setPanelText(1, QString::fromStdString(GetLangText("405")) + ": " + text);
}

void FrmMain::refindSysinfo() { findSysinfo(); }

void FrmMain::TabMenu_TabClick(const QString& caption) {
  // The Bootloader page's extra pictures and inner tabs are hidden on every click and shown again
  // only for "Bootloader"; an unknown caption hides them and leaves SSTab1 where it was.
  Picture1->setVisible(false);
  Picture2->setVisible(false);
  SSTab2->setVisible(false);
  if (caption == "About") {
    SSTab1->setCurrentIndex(0);
  } else if (caption == "Bootloader") {
    Picture1->setVisible(true);
    Picture2->setVisible(true);
    SSTab2->setVisible(true);
    SSTab1->setCurrentIndex(1);
  } else if (caption == "Instillation") {
    SSTab1->setCurrentIndex(2);
  } else if (caption == "iPod") {
    SSTab1->setCurrentIndex(3);
  } else if (caption == "Other") {
    SSTab1->setCurrentIndex(4);
  }
}

void FrmMain::TabMenu_MenuClick(int number) {
  // Only menu numbers 2 and 3 open a popup, at the pointer; any other number does nothing.
  if (number == 2)
    mainMenu_->mnuBootloader->popup(QCursor::pos());
  else if (number == 3)
    mainMenu_->mnuPlugins->popup(QCursor::pos());
}

void FrmMain::Combo2_Click() {
  // The combo's text, "English" or "Español", becomes the language name that applyLanguage works
  // from.
  app().currentLanguage = Combo2->currentText().toStdString();
  applyLanguage();
}

void FrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // resizeForm runs before the overlays are placed, so they follow the status bar's new position.
  resizeForm();
  TabMenu->setGeometry(0, 0, width(), TabMenu->height());
  ImgBG->setGeometry(0, 0, width(), height());
  // The status bar and what lies over it follow the bottom edge.
  placeProgressBar(ProgressBar2, StatusBar1, 2);
  placeProgressBar(ProgressBar1, StatusBar1, 2);
  Combo2->setGeometry(controls::toPixels(StatusBar1->panelLeft(3)), StatusBar1->y(),
                      controls::toPixels(StatusBar1->panelWidth(3) + 5), StatusBar1->height());
  // Raised again so the chooser stays above the status bar after its geometry changes.
  Combo2->raise();
}

void FrmMain::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the whole program at once, whatever other
  // windows are open.
  event->accept();
  // Ends the process directly instead of leaving Qt to close the other windows first.
  platform::EndProgram(0);
}

}  // namespace corvina
