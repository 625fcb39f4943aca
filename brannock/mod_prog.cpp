/*
 * Lays a progress bar over one panel of a status bar: the status bar is docked to the bottom
 * first, because the bar's place is taken from its position and panel sizes, then the bar is
 * raised above it and restyled.
 */
#include "mod_prog.h"

#include <QProgressBar>

#include "controls/status_bar.h"
#include "controls/theme.h"

namespace brannock {

using corvina::controls::toPixels;

void placeProgressBar(QProgressBar* bar, corvina::controls::StatusBar* statusBar, int panel) {
  statusBar->dockToBottom();
  bar->raise();
  // 25 twips in from the panel's left edge, 45 below the bar's top.
  bar->setGeometry(statusBar->x() + toPixels(statusBar->panelLeft(panel) + 25), statusBar->y() + toPixels(45),
                   toPixels(statusBar->panelWidth(panel) - 45), statusBar->height() - toPixels(75));
  bar->setStyleSheet(
      "QProgressBar { border: none; background: #e9edf3; } QProgressBar::chunk { background: #3d8fe0; }");
}

}  // namespace brannock
