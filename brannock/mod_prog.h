// modProg: lays a progress bar over a panel of a status bar.
#pragma once

class QProgressBar;

namespace corvina::controls {
class StatusBar;
}

namespace brannock {

// As the program's own placeProgressBar, and the bar is then made flat and
// without a border.
void placeProgressBar(QProgressBar* bar, corvina::controls::StatusBar* statusBar, int panel);

}  // namespace brannock
