// The Instillation, iPod and Other pages.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "frm_main.h"
#include "page_widgets.h"

namespace corvina {
namespace {

// Same as the Bootloader page's helper, but with a default height of 30.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w,
                        int h = 30) {
  auto* button = makeControl<QPushButton>(parent, name, caption);
  button->setGeometry(x, y, w, h);
  return button;
}

// Builds a flat list without root decoration and with uniform row heights.
QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& columns) {
  auto* list = makeControl<QTreeWidget>(parent, name);
  list->setRootIsDecorated(false);
  list->setAlternatingRowColors(true);
  list->setUniformRowHeights(true);
  // An empty column list means no header at all, as lsvProperties uses.
  if (columns.isEmpty())
    list->setHeaderHidden(true);
  else
    list->setHeaderLabels(columns);
  return list;
}

}  // namespace

// resizeForm later sets plugInList's height to the page height less 2000 twips and puts both
// buttons 50 twips below it; layoutColumns sets the list's width.
void FrmMain::buildInstallationPage(QWidget* page) {
  makeTitle(page, "lblInstillationTitle", "Instillation", 24, 48);
  // One column; connectPlugins hands this list to PluginHost and to installPackages.
  plugInList = makeList(page, "plugInList", {"Name"});
  plugInList->setGeometry(24, 100, 712, 380);

  Command1 = makeButton(page, "Command1", "Install", 24, 490, 150, 32);
  // Starts 10 pixels after Command1's right edge (24 + 150).
  Command3 = makeButton(page, "Command3", "Install Modules", 184, 490, 170, 32);
}

// A left column of device details and two action buttons, and to its right the Frame2 group for
// backing up songs.
void FrmMain::buildIpodPage(QWidget* page) {
  makeTitle(page, "lbliPodTitle", "iPod", 24, 48);

  lbliPod = makeControl<QLabel>(page, "lbliPod");
  lbliPod->setGeometry(24, 100, 300, 112);
  lbliPod->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  lbliPod->setWordWrap(true);
  lbliPod->setStyleSheet(
      "QLabel { background: rgba(255,255,255,22); border: 1px solid rgba(255,255,255,80); border-radius: 8px;"
      " padding: 8px; }");

  // Passing no columns hides this list's header.
  lsvProperties = makeList(page, "lsvProperties", {});
  lsvProperties->setGeometry(24, 220, 300, 150);
  trvComputer = makeControl<QTreeWidget>(page, "trvComputer");
  trvComputer->setHeaderHidden(true);
  trvComputer->setGeometry(24, 378, 300, 100);

  // layoutColumns replaces these y values to keep both buttons 8 pixels above the page bottom.
  Command4 = makeButton(page, "Command4", "Fix/Make Sysinfo", 24, 490, 134, 32);
  Command5 = makeButton(page, "Command5", "Gantry Plugin (Alpha)", 164, 490, 160, 32);

  // Controls created on Frame2 are positioned relative to the frame.
  Frame2 = makeControl<QGroupBox>(page, "Frame2", "Backup Songs");
  Frame2->setGeometry(340, 96, 396, 390);
  // layoutColumns later gives all three buttons one equal width, so these widths only hold at the
  // starting size.
  Command9 = makeButton(Frame2, "Command9", "Load iPod", 12, 26, 118);
  Command10 = makeButton(Frame2, "Command10", "Copy Selected", 138, 26, 126);
  Command11 = makeButton(Frame2, "Command11", "Copy All", 272, 26, 122);
  chkOrganize = makeControl<QCheckBox>(Frame2, "chkOrganize", "Organise Into Folders");
  chkOrganize->setGeometry(14, 62, 250, 24);
  // Hidden at the start; layoutColumns keeps it in Command11's column with the same width.
  cmdCancel = makeButton(Frame2, "cmdCancel", "Cancel", 272, 60, 122, 28);
  cmdCancel->hide();
  // Starts hidden and zero high; resizeForm gives it height only while it is shown and places
  // listiPod 20 twips below it.
  getInfo = makeControl<QWidget>(Frame2, "getInfo");
  getInfo->setGeometry(0, 94, 406, 0);
  getInfo->hide();
  // Six headings, matching the six widths and the loop bound below.
  listiPod = makeList(Frame2, "listiPod", {"Title", "Artist", "Album", "Genre", "Path", "Track"});
  listiPod->setGeometry(0, 96, 406, 290);
  const int widths[] = {120, 90, 90, 60, 220, 50};
  for (int i = 0; i < 6; ++i) listiPod->header()->resizeSection(i, widths[i]);
}

void FrmMain::buildOtherPage(QWidget* page) {
  makeTitle(page, "lblOtherTitle", "Other", 24, 48);

  Frame1 = makeControl<QGroupBox>(page, "Frame1", "Special Options");
  Frame1->setGeometry(24, 100, 280, 200);
  // Pairs each check-box member with its object name and caption, so one loop creates and stores
  // all five.
  struct Option {
    QCheckBox** box;
    const char* name;
    const char* caption;
  } options[] = {
      {&SpecialOptionVolt, "SpecialOptionVolt", "Show Voltage Meter"},
      {&SpecialOptionDeepSleepShort, "SpecialOptionDeepSleepShort", "Short Deep Sleep"},
      {&SpecialOptionDisCache, "SpecialOptionDisCache", "Disk Always Spins"},
      {&SpecialOptionDeepSleepDis, "SpecialOptionDeepSleepDis", "No Deep Sleep"},
      {&SpecialOptionShowCPU, "SpecialOptionShowCPU", "Show CPU Meter"},
  };
  // Each box sits 32 pixels below the last: 32, 64, 96, 128, 160; the last ends at 184 inside the
  // 200-high frame.
  int y = 32;
  for (const Option& option : options) {
    *option.box = makeControl<QCheckBox>(Frame1, option.name, option.caption);
    (*option.box)->setGeometry(18, y, 250, 24);
    y += 32;
  }

  Frame3 = makeControl<QGroupBox>(page, "Frame3", "Convert To MPEG4");
  Frame3->setGeometry(320, 100, 416, 200);
  Label10 = makeControl<QLabel>(Frame3, "Label10", "Source File");
  Label10->setGeometry(16, 28, 300, 20);
  Text3 = makeControl<QLineEdit>(Frame3, "Text3");
  Text3->setGeometry(16, 50, 340, 26);
  // The "..." button sits 6 pixels right of the 340-wide field (16 + 340 + 6 = 362), the spacing
  // layoutColumns keeps.
  Command12 = makeButton(Frame3, "Command12", "...", 362, 50, 38, 26);
  Label11 = makeControl<QLabel>(Frame3, "Label11", "Destination Folder");
  Label11->setGeometry(16, 84, 300, 20);
  Text4 = makeControl<QLineEdit>(Frame3, "Text4");
  Text4->setGeometry(16, 106, 340, 26);
  Command13 = makeButton(Frame3, "Command13", "...", 362, 106, 38, 26);
  Combo1 = makeControl<QComboBox>(Frame3, "Combo1");
  Combo1->addItems({"iPod", "PSP", "MP4"});
  // The first entry is selected initially.
  Combo1->setCurrentIndex(0);
  Combo1->setGeometry(16, 150, 150, 28);
  // Its right edge at 400 is 16 pixels inside the 416-wide frame, the inset layoutColumns keeps
  // for Command14.
  Command14 = makeButton(Frame3, "Command14", "Convert", 250, 148, 150, 32);
}

}  // namespace corvina
