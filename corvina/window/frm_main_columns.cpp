// Widths and right-hand columns of the pages, following the window's width
// (the rules of resizeForm fix the heights).
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "controls/tab_button2.h"
#include "frm_main.h"
#include "loaderconfig/loader_preview.h"

namespace corvina {
namespace {

// The gap kept between the page edges and the columns.
constexpr int kMargin = 24;
// Offsets for inner pages, whose left edge lies 20 pixels left of the page.
constexpr int kInnerLeft = 20 + kMargin;  // inner pages begin 20 pixels left of the page

void moveX(QWidget* w, int x) { w->move(x, w->y()); }
// Both resizers clamp at zero, so a window narrower than the fixed parts yields empty widgets, not
// negative sizes.
void setWidth(QWidget* w, int width) { w->resize(std::max(width, 0), w->height()); }
void setHeight(QWidget* w, int height) { w->resize(w->width(), std::max(height, 0)); }

}  // namespace

// Reads SSTab1's size, so it must run after resizeForm has set it; fitCaptions then measures the
// button widths set here.
void FrmMain::layoutColumns() {
  const int W = SSTab1->width();
  const int H = SSTab1->height();

  // Bootloader page.
  moveX(TabButton21, W - kMargin - TabButton21->width());
  const int P1 = Picture1->width();
  // For example, a Picture1 780 wide gives right = 780 - 24 - 250 = 506.
  const int right = P1 - kMargin - 250;
  for (QWidget* w : {static_cast<QWidget*>(Command15), static_cast<QWidget*>(Command16),
                     static_cast<QWidget*>(Command17), lowerMnu})
    moveX(w, right);
  // Skipped if no label has that object name.
  if (auto* heading = Picture1->findChild<QLabel*>("lblPartitionTools")) moveX(heading, right);
  moveX(lowerMnuText, right + 44);
  // With right = 506, the list gets 506 - 24 - 44 = 438 pixels.
  setWidth(LoaderList, right - kMargin - kInnerLeft);
  // Stretches the list down to 12 pixels above the bottom of the inner page.
  setHeight(LoaderList, Picture1->height() - LoaderList->y() - 12);
  setWidth(Label9, LoaderList->width());

  // Puts the preview's right edge 24 pixels from Picture2's right edge; the left button column
  // shares its left edge.
  const int previewX = Picture2->width() - kMargin - preview->width();
  moveX(preview, previewX);
  moveX(loadiPodCfg, previewX);
  moveX(Command6, previewX);
  moveX(Command8, previewX);
  // The right button column is aligned to the preview's right edge.
  moveX(Command2, previewX + preview->width() - Command2->width());
  moveX(Command7, previewX + preview->width() - Command7->width());
  setWidth(Lvw, previewX - kMargin - kInnerLeft);
  // The field, an 8-pixel gap and the Add button together fill Lvw's width.
  setWidth(lvwTxtAdd, Lvw->width() - lvwTxtAddBtn->width() - 8);
  moveX(lvwTxtAddBtn, kInnerLeft + lvwTxtAdd->width() + 8);

  // Instillation page.
  setWidth(plugInList, W - 2 * kMargin);

  // iPod page.
  setWidth(Frame2, W - Frame2->x() - kMargin);
  listiPod->resize(Frame2->width(), listiPod->height());
  getInfo->resize(Frame2->width(), getInfo->height());
  // The three song buttons share the frame's width.
  const int buttonWidth = (Frame2->width() - 2 * 12 - 2 * 8) / 3;
  int x = 12;
  for (QPushButton* b : {Command9, Command10, Command11}) {
    b->setGeometry(x, b->y(), buttonWidth, b->height());
    x += buttonWidth + 8;
  }
  // Cancel takes Command11's column and width.
  cmdCancel->setGeometry(Command11->x(), cmdCancel->y(), buttonWidth, cmdCancel->height());
  Command4->move(Command4->x(), H - Command4->height() - 8);
  Command5->move(Command5->x(), H - Command5->height() - 8);
  // The tree stretches down to 8 pixels above Command4.
  setHeight(trvComputer, Command4->y() - 8 - trvComputer->y());

  // Other page.
  setWidth(Frame3, W - Frame3->x() - kMargin);
  const int fw = Frame3->width();
  // A 16-pixel inset each side and a 6-pixel gap before the button: fw 416 with a 38-wide button
  // gives a 340-wide field and the button at 362.
  setWidth(Text3, fw - 16 - Command12->width() - 6 - 16);
  setWidth(Text4, fw - 16 - Command13->width() - 6 - 16);
  moveX(Command12, fw - 16 - Command12->width());
  moveX(Command13, fw - 16 - Command13->width());
  moveX(Command14, fw - 16 - Command14->width());
}

}  // namespace corvina
