// getLoaderFiles: the loader list of the Bootloader page and the loader
// entries of the Bootloader menu.
#pragma once

#include <QIcon>
#include <QList>

#include <functional>
#include <string>

class QAction;
class QListWidget;
class QMenu;

namespace corvina::bootloader {

// Adds an item with its picture to `list` and an entry to the Bootloader menu
// `menu`, kept in the main menu's loader entries `entries`, for each loader
// image of \Files, then the item "Custom". A menu entry calls `onMenuEntry`
// with its caption.
void getLoaderFiles(QListWidget* list, QMenu* menu, QList<QAction*>& entries,
                    const std::function<void(const std::string&)>& onMenuEntry);

// The list's picture of a loader (loaderPicture's numbering).
QIcon loaderIcon(int picture);

}  // namespace corvina::bootloader
