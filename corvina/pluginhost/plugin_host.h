// The plug-in host: loads one automation object from every library of the
// plugins folder, registers them in the Plugins menu and the package list,
// and calls them by member name from the menu and the main window's buttons.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

#include <string>
#include <vector>

#include "automation/dispatch.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvina {

class PluginHost : public QObject {
  Q_OBJECT
 public:
  // The menu holds the entries `mnuPluginList` (entry 0, a separator, is
  // already there); `plugInList` is the package list.
  PluginHost(QMenu* mnuPlugins, QList<QAction*>& mnuPluginList, QTreeWidget* plugInList);

  // Loads every "*dll" of the folder (a Windows path) in listing order and
  // hands each object `mainWindow` through its setup member.
  void loadPlugins(const std::string& pluginFolder, const automation::Object& mainWindow);

  // What a plug-in calls on the main window; the result is empty.
  automation::Variant RegisterPlugin(const automation::Variant& reserved, const automation::Variant& pluginName,
                                     const automation::Variant& pluginType);

  // The Plugins menu entry i was chosen.
  void menuEntryChosen(int index);
  // The three buttons that reach plug-ins by display name.
  void installModules(const std::string& ipodDrive);
  void fixMakeSysinfo(const std::string& ipodDrive, const std::string& ipodGeneration);
  void gantry(const std::string& ipodDrive, int ipodDiskNumber);

  const std::vector<automation::Object>& pluginObjects() const { return pluginObjects_; }
  // Object of the slot a registration tag names ("2.0" names slot 2);
  // raises the system's errors for a tag that names no slot.
  automation::Object objectOfTag(const std::string& tag) const;

  // The list item's picture number (1, 2 or 3) and the pictures.
  static int pictureOf(const QTreeWidgetItem* item);
  static const QList<QIcon>& ImageList1();

 private:
  // Calls `member` on every plug-in registered under `displayName`, in menu
  // order; returns whether any was found.
  bool callEachNamed(const std::string& displayName, const std::string& member,
                     const std::function<automation::Arguments()>& arguments);

  QMenu* mnuPlugins_;
  QList<QAction*>& mnuPluginList_;
  QTreeWidget* plugInList_;
  std::vector<automation::Object> pluginObjects_;
};

// The registration tag kept on a menu entry or list item.
std::string tagOf(const QAction* entry);
std::string tagOf(const QTreeWidgetItem* item);

}  // namespace corvina
