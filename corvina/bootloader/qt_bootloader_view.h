// The boot-loader workflows' view of the main window: its status line and
// its two progress bars.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "bootloader/bootloader_view.h"

class QProgressBar;
class QWidget;

namespace corvina::controls {
class StatusBar;
class XP_ProgressBar;
}  // namespace corvina::controls

namespace corvina::bootloader {

// The main window's parts the workflows drive, as the window made them.
struct MainWindowControls {
  QWidget* window;  // owner of the started tools' messages
  controls::StatusBar* StatusBar1;
  controls::XP_ProgressBar* ProgressBar1;
  QProgressBar* ProgressBar2;
  std::function<void(const QString&)> setStatus;  // the window's status convention
};

std::unique_ptr<BootloaderView> makeMainWindowView(const MainWindowControls& window);

}  // namespace corvina::bootloader
