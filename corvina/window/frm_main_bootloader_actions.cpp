// Wiring of the Bootloader page's loader installation and partition
// workflows (corvina/bootloader) to the main window's controls.
#include <QListWidget>
#include <QPushButton>

#include "bootloader/install_loader.h"
#include "bootloader/loader_list.h"
#include "bootloader/partition_images.h"
#include "frm_main.h"
#include "main_menu.h"
#include "page_widgets.h"

namespace corvina {

void FrmMain::getLoaderFiles() {
  trace_ << "getLoaderFiles";
  bootloader::getLoaderFiles(LoaderList, mainMenu_->mnuBootloader, mainMenu_->addBoot,
                             [this](const std::string& caption) { bootloader::installMenuLoader(caption, *bootloaderView_); });
}

void FrmMain::installLoaderClick() {
  QListWidgetItem* selected = LoaderList->currentItem();
  if (!selected || !selected->isSelected()) return;
  bootloader::installSelectedLoader(selected->text().toStdString(), *bootloaderView_);
}

void FrmMain::connectBootloaderEvents() {
  // The picture button and its label (which passes its clicks to the
  // button) and a double click in the list all install the selected loader.
  connect(static_cast<PictureButton*>(lowerMnu), &PictureButton::clicked, this, &FrmMain::installLoaderClick);
  connect(LoaderList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { installLoaderClick(); });
  connect(Command15, &QPushButton::clicked, this, [this] { bootloader::makeAppleOsImage(*bootloaderView_); });
  connect(Command16, &QPushButton::clicked, this, [this] { bootloader::makeBackupOfIpod(*bootloaderView_); });
  connect(Command17, &QPushButton::clicked, this, [this] { bootloader::writeBinToIpod(*bootloaderView_); });
}

}  // namespace corvina
