// Wires the Instillation page, the Plugins menu, the plug-in buttons and the
// special options to the plug-in host.
#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include "bootloader/kill_bootpartition.h"
#include "frm_main.h"
#include "platform/app_folder.h"
#include "pluginhost/main_window_object.h"
#include "pluginhost/packages.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/special_options.h"
#include "program/app_state.h"
#include "window/main_menu.h"

namespace corvina {

// Uses plugInList, the page buttons, the check boxes and mainMenu_, so it must run after the pages
// and the menu are built.
void FrmMain::connectPlugins() {
  pluginHost_ = new PluginHost(mainMenu_->mnuPlugins, mainMenu_->mnuPluginList, plugInList);
  plugInList->setIconSize(QSize(16, 16));
  // Each check box is paired with a key string; the drive comes from a lambda, so the value in
  // app() is read each time it is needed, not captured now.
  specialOptions_ = new SpecialOptions({{SpecialOptionVolt, "_show_voltage"},
                                        {SpecialOptionDeepSleepShort, "_short_deepsleep"},
                                        {SpecialOptionDisCache, "_disable_cache"},
                                        {SpecialOptionDeepSleepDis, "_no_deepsleep"},
                                        {SpecialOptionShowCPU, "_show_speed"}},
                                       [] { return app().ipodDrive; });

  // A set of callbacks into this window, turned into dispatchObject_, which loadPlugins later
  // hands to the plug-ins.
  MainWindowOperations operations;
  operations.RegisterPlugin = [this](const automation::Variant& reserved, const automation::Variant& name,
                                     const automation::Variant& type) {
    // All three arguments are forwarded unchanged to the plug-in host.
    return pluginHost_->RegisterPlugin(reserved, name, type);
  };
  operations.refindSysinfo = [this] { refindSysinfo(); };
  operations.getLoaderFiles = [this] { getLoaderFiles(); };
  operations.loadPlugins = [this] { loadPlugins(); };
  // Deletes the partition read that a workflow left in the temp folder.
  operations.KillBootpartition = [] {
    // Built with backslash separators under the application folder.
    bootloader::KillBootpartition(platform::applicationFolder() + "\\temp\\bootpartition.bin");
  };
  dispatchObject_ = makeMainWindowObject(std::move(operations));

  // The drive is read from app() at each click, not when the connection is made.
  connect(Command1, &QPushButton::clicked, this,
          [this] { installPackages(plugInList, *pluginHost_, app().ipodDrive); });
  connect(Command3, &QPushButton::clicked, this, [this] { pluginHost_->installModules(app().ipodDrive); });
  connect(Command5, &QPushButton::clicked, this,
          [this] { pluginHost_->gantry(app().ipodDrive, app().ipodDiskNumber); });
}

// Needs pluginHost_ and dispatchObject_, so it only works after connectPlugins has run.
void FrmMain::loadPlugins() {
  trace_ << "loadPlugins";
  pluginHost_->loadPlugins(platform::applicationFolder() + "\\plugins", dispatchObject_);
}

void FrmMain::refreshSpecialOptions() {
  trace_ << "refreshSpecialOptions";
  specialOptions_->refreshSpecialOptions();
}

void FrmMain::fixMakeSysinfo() {
  trace_ << "fixMakeSysinfo";
  // Passes the drive and generation held in app() when called.
  pluginHost_->fixMakeSysinfo(app().ipodDrive, app().ipodGeneration);
}

}  // namespace corvina
