// getLoaderFiles: the loader list of the Bootloader page and the loader
// entries of the Bootloader menu.
#pragma once

#include <QIcon>

#include <functional>
#include <string>

class QListWidget;

namespace corvina {
class MainMenu;
}

namespace corvina::bootloader {

// Adds an item with its picture to `list` and an entry to the menu's
// `addBoot` entries for each loader image of \Files, then the item "Custom".
// A menu entry calls `onMenuEntry` with its caption.
void getLoaderFiles(QListWidget* list, MainMenu* menu, const std::function<void(const std::string&)>& onMenuEntry);

// The list's picture of a loader (loaderPicture's numbering).
QIcon loaderIcon(int picture);

}  // namespace corvina::bootloader
