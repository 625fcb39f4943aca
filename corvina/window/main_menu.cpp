/*
 * Builds the program's pop-up menus as children of the owner widget and hands them, with the
 * actions other code needs, out through MainMenu's public fields. Each menu and action gets an
 * object name, so it can be found by name, and separators also get the text "-". The Loader.cfg
 * submenu is nested in the Bootloader menu. addBoot and mnuPluginList each begin with a separator
 * at index 0, and later entries go after it.
 */
#include "main_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace corvina {
namespace {

// One style sheet shared by every menu made here, set on each menu as it is created.
const char* kMenuStyle =
    "QMenu { background: #f7f9fc; border: 1px solid #375fa0; padding: 4px; }"
    "QMenu::item { padding: 5px 26px 5px 22px; color: #1c2c4a; border-radius: 4px; }"
    "QMenu::item:selected { background: #376ab3; color: white; }"
    "QMenu::item:disabled { color: #9aa6ba; }"
    "QMenu::separator { height: 1px; background: #c8d2e4; margin: 4px 8px; }";

// The menu's parent is the owner widget, not MainMenu, so Qt deletes it together with that widget.
QMenu* makeMenu(const char* name, const QString& title, QWidget* owner) {
  auto* menu = new QMenu(title, owner);
  menu->setObjectName(name);
  menu->setStyleSheet(kMenuStyle);
  return menu;
}

QAction* separator(QMenu* menu, const char* name) {
  QAction* action = menu->addSeparator();
  action->setObjectName(name);
  action->setText("-");
  return action;
}

}  // namespace

MainMenu::MainMenu(QWidget* owner) : QObject(owner) {
  setObjectName("mainMenu");

  mnuBootloader = makeMenu("mnuBootloader", "Bootloader", owner);
  mnuLoaderCFG = makeMenu("mnuLoaderCFG", "Loader.cfg", owner);
  for (const char* caption :
       {"Add AppleOS", "Add iPodLinux", "Add Diskmode", "Add Sleep", "Add BG Color", "Add Hilight Color"})
    loaderCfgAdds << mnuLoaderCFG->addAction(caption);
  mnuBootloader->addMenu(mnuLoaderCFG);
  addBoot << separator(mnuBootloader, "addBoot");

  mnuPlugins = makeMenu("mnuPlugins", "Plugins", owner);
  mnuPluginList << separator(mnuPlugins, "mnuPluginList");

  mnuMusicPopupMenu = makeMenu("mnuMusicPopupMenu", "Music", owner);
  mnuGetInfo = mnuMusicPopupMenu->addAction("Get Info");
  mnuGetInfo->setObjectName("mnuGetInfo");
  mnuBlank1 = separator(mnuMusicPopupMenu, "mnuBlank1");
  mnuCopytoComputer = mnuMusicPopupMenu->addAction("Copy Selected Song from iPod");
  mnuCopytoComputer->setObjectName("mnuCopytoComputer");
  mnuBlank2 = separator(mnuMusicPopupMenu, "mnuBlank2");
  mnuPlay = mnuMusicPopupMenu->addAction("Play");
  mnuPlay->setObjectName("mnuPlay");
  mnuStop = mnuMusicPopupMenu->addAction("Stop");
  mnuStop->setObjectName("mnuStop");
  // The four song commands start disabled; the two separators between them are left as they were
  // added.
  for (QAction* a : {mnuGetInfo, mnuCopytoComputer, mnuPlay, mnuStop}) a->setEnabled(false);
}

MainMenu::~MainMenu() = default;

}  // namespace corvina
