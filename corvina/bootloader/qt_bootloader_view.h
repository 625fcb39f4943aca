// The boot-loader workflows' view of the main window: its status line and
// its two progress bars.
#pragma once

#include <memory>

#include "bootloader/bootloader_view.h"

namespace corvina {
class FrmMain;
}

namespace corvina::bootloader {

std::unique_ptr<BootloaderView> makeMainWindowView(FrmMain& window);

}  // namespace corvina::bootloader
