// The Bootloader page: the loader list and partition workflows (inner page
// 0) and the loader configuration editor (inner page 1), switched by
// TabButton21.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "controls/tab_button2.h"
#include "controls/theme.h"
#include "frm_main.h"
#include "loaderconfig/loader_config_page.h"
#include "loaderconfig/loader_preview.h"
#include "window/main_menu.h"
#include "page_widgets.h"

namespace corvina {
namespace {

// Inner pages start 300 twips left of the page; their contents keep clear.
constexpr int kInnerLeft = 20 + 24;

// A drawn band along the bottom of the page.
class BottomBand : public QWidget {
 public:
  using QWidget::QWidget;
};

// Creates a named button on parent and places it at x, y with size w by h; the height defaults to
// 32 pixels here, while the other pages' helper defaults to 30.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w,
                        int h = 32) {
  auto* button = makeControl<QPushButton>(parent, name, caption);
  button->setGeometry(x, y, w, h);
  return button;
}

}  // namespace

// Places controls for the designed 760-pixel page; resizeForm and layoutColumns later move and
// stretch them to the window, so these positions only hold for the starting size.
void FrmMain::buildBootloaderPage(QWidget* page) {
  makeTitle(page, "lblBootloaderTitle", "Bootloader", 24, 48);

  TabButton21 = new controls::TabButton2(page);
  TabButton21->setObjectName("TabButton21");
  TabButton21->setCaption1("Install");
  TabButton21->setCaption2("Loader.cfg");
  // x = 760 - 24 - 230 = 506 leaves the strip 24 pixels from the page's right edge, the gap
  // layoutColumns keeps as the window widens.
  TabButton21->setGeometry(760 - 24 - 230, 54, 230, 30);

  bottomPicture = makeControl<BottomBand>(page, "PictureBottom");
  // resizeForm keeps whatever height the band has, pins its top to the page height less that
  // height and stretches it to the full width.
  bottomPicture->setGeometry(0, 540, 760, 0);

  SSTab2 = makeControl<QStackedWidget>(page, "SSTab2");
  // Starting 20 pixels left and 780 wide, the right edge still meets the 760-pixel page; this is
  // why kInnerLeft adds 20 to the 24-pixel margin.
  SSTab2->setGeometry(-20, 100, 780, 440);
  // Each inner page carries its background panel; the controls lie on it.
  auto* installPage = makeControl<QWidget>(SSTab2, "SSTab2Page0");
  auto* configPage = makeControl<QWidget>(SSTab2, "SSTab2Page1");
  // The order of addWidget fixes the indices: the install page is 0 and the configuration page is
  // 1.
  SSTab2->addWidget(installPage);
  SSTab2->addWidget(configPage);
  Picture1 = makeControl<QWidget>(installPage, "Picture1");
  Picture2 = makeControl<QWidget>(configPage, "Picture2");
  // Both panels fill their inner page; resizeForm sets them to SSTab2's size, and layoutColumns
  // reads their widths to place the right-hand columns.
  Picture1->setGeometry(0, 0, 780, 440);
  Picture2->setGeometry(0, 0, 780, 440);
  // Runs after the panels exist, because every control of the two inner pages is parented to them.
  buildLoaderInstallPage(Picture1);
  buildLoaderConfigPage(Picture2);
}

void FrmMain::buildLoaderInstallPage(QWidget* page) {
  // The bold 10.5-point font made here is reused for the partition heading below.
  Label9 = makeControl<QLabel>(page, "Label9", "Select A Loader To Install");
  QFont f = Label9->font();
  f.setPointSizeF(10.5);
  f.setBold(true);
  Label9->setFont(f);
  Label9->setGeometry(kInnerLeft, 6, 420, 22);

  LoaderList = makeControl<QListWidget>(page, "LoaderList");
  LoaderList->setGeometry(kInnerLeft, 32, 420, 330);
  LoaderList->setIconSize(QSize(32, 32));
  LoaderList->setSpacing(2);

  // No member holds this heading, so layoutColumns finds it by the object name
  // "lblPartitionTools"; renaming it leaves it unmoved.
  auto* toolsHeading = makeControl<QLabel>(page, "lblPartitionTools", "Firmware Partition");
  toolsHeading->setFont(f);
  toolsHeading->setGeometry(490, 6, 250, 22);
  // The three buttons are 250 wide, the width layoutColumns assumes, and stacked at 44-pixel steps
  // (36 high plus an 8-pixel gap).
  Command15 = makeButton(page, "Command15", "Make Apple OS Image", 490, 32, 250, 36);
  Command16 = makeButton(page, "Command16", "Make Backup of Your iPod", 490, 76, 250, 36);
  Command17 = makeButton(page, "Command17", "Write .bin to iPod", 490, 120, 250, 36);

  lowerMnu = makeControl<PictureButton>(page, "lowerMnu");
  lowerMnu->setGeometry(490, 330, 250, 48);
  lowerMnuText = makeControl<QLabel>(page, "lowerMnuText", "Install Loader");
  QFont big = lowerMnuText->font();
  big.setPointSizeF(13);
  big.setBold(true);
  lowerMnuText->setFont(big);
  lowerMnuText->setAlignment(Qt::AlignCenter);
  // The caption sits 44 pixels right of the button's left edge (534 - 490), the offset
  // layoutColumns keeps with right + 44.
  lowerMnuText->setGeometry(534, 337, 196, 34);
  // Clicks pass through the caption to lowerMnu underneath, which is the only widget wired to
  // installLoaderClick.
  lowerMnuText->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrmMain::buildLoaderConfigPage(QWidget* page) {
  Lvw = makeControl<QTreeWidget>(page, "Lvw");
  Lvw->setGeometry(kInnerLeft, 7, 400, 300);
  Lvw->setAlternatingRowColors(true);

  lvwTxtAdd = makeControl<QLineEdit>(page, "lvwTxtAdd", "Apple OS @ ramimg");
  lvwTxtAdd->setGeometry(kInnerLeft, 320, 320, 26);
  // The Add button lies 8 pixels right of the 320-wide field (kInnerLeft + 328); layoutColumns
  // keeps that 8-pixel gap.
  lvwTxtAddBtn = makeButton(page, "lvwTxtAddBtn", "Add", kInnerLeft + 328, 320, 72, 26);

  editTxt = makeControl<QLineEdit>(page, "editTxt");
  editTxt->hide();

  preview = makeControl<LoaderPreview>(page, "preview");
  // The preview is only moved and keeps its own size; layoutColumns aligns both button columns to
  // its width.
  preview->move(470, 7);

  // Two 132-wide columns 8 apart: the second starts at 610 and ends at 742; the rows sit at
  // 40-pixel steps using the default height of 32.
  const int x = 470, w = 132, gap = 8;
  loadiPodCfg = makeButton(page, "loadiPodCfg", "Load/Make File", x, 272, w);
  Command2 = makeButton(page, "Command2", "Save", x + w + gap, 272, w);
  Command6 = makeButton(page, "Command6", "Edit Color", x, 312, w);
  Command6->setEnabled(false);
  Command7 = makeButton(page, "Command7", "Remove", x + w + gap, 312, w);
  Command8 = makeButton(page, "Command8", "Edit", x, 352, w);

  // The ten widgets are handed over as one list, so their order must match what LoaderConfigPage
  // expects.
  loaderConfig = new LoaderConfigPage(
      {Lvw, lvwTxtAdd, editTxt, lvwTxtAddBtn, loadiPodCfg, Command2, Command6, Command7, Command8, preview}, this);
  // Reads mainMenu_, so the main menu has to be built before this page.
  loaderConfig->connectAddCommands(mainMenu_->loaderCfgAdds);
}

}  // namespace corvina
