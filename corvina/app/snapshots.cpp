/*
 * Drives the main window through its pages and saves a picture of each. It then opens the
 * loader.cfg editor and, if a colour row exists, the colour picker, counting only the files that
 * saved. Each view is set up first, and processEvents lets it paint before grab.
 */
#include "app/snapshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

#include "controls/tab_button2.h"
#include "controls/tab_menu.h"
#include "loaderconfig/color_box.h"
#include "loaderconfig/loader_config_page.h"
#include "loaderconfig/loader_setup.h"
#include "window/frm_main.h"

namespace corvina {

int saveSnapshots(FrmMain& window, const QString& folder) {
  QDir().mkpath(folder);
  const char* names[] = {"about", "bootloader", "instillation", "ipod", "other"};
  int saved = 0;
  // Tab n gets names[n - 1], e.g. tab 3 gives corvina-3-instillation.png.
  for (int tab = 1; tab <= 5; ++tab) {
    window.TabMenu->SetTabFocus(tab);
    QCoreApplication::processEvents();
    QString file = QDir(folder).filePath(QString("corvina-%1-%2.png").arg(tab).arg(names[tab - 1]));
    if (window.grab().save(file)) ++saved;
  }
  window.TabMenu->SetTabFocus(2);

  // The editor page with the device's loader.cfg and its preview, then the
  // colour picker opened for the last colour row (the highlight, usually).
  window.TabButton21->clickTab(2);
  window.loaderConfig->loadiPodCfg_Click();
  QCoreApplication::processEvents();
  if (window.grab().save(QDir(folder).filePath("corvina-6-loadercfg.png"))) ++saved;
  LoaderEditor& editor = window.loaderConfig->editor();
  // Working from the last row up, only the first row with a colour request is shown; with none,
  // the count stops at 6 and main exits with 1.
  for (int row = static_cast<int>(editor.entries().size()) - 1; row >= 0; --row) {
    if (std::optional<ColorRequest> request = editor.colorRequest(row)) {
      ColorBox* box = window.loaderConfig->colorBox();
      box->editSelectedColorColor(request->red, request->green, request->blue, request->position);
      box->showReadout(box->lblSelColor);
      QCoreApplication::processEvents();
      if (box->grab().save(QDir(folder).filePath("corvina-7-colorbox.png"))) ++saved;
      box->Command2_Click();
      break;
    }
  }
  window.TabButton21->clickTab(1);
  return saved;
}

}  // namespace corvina
