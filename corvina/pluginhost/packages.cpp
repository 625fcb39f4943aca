/*
 * Installs the ticked packages in list order. Each item's tag picks its plug-in object from the
 * host. The object is asked for its start-file text, run against the drive and added to the
 * configuration. The gathered texts become one start script, written once after every package has
 * succeeded.
 */
#include "packages.h"

#include <QTreeWidget>

#include "platform/file_system.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/start_script.h"
#include "program/message_box.h"

namespace corvina {

using automation::Variant;

bool anyPackageChecked(const QTreeWidget* plugInList) {
  for (int i = 0; i < plugInList->topLevelItemCount(); ++i)
    if (plugInList->topLevelItem(i)->checkState(0) == Qt::Checked) return true;
  return false;
}

void installPackages(const QTreeWidget* plugInList, const PluginHost& host, const std::string& ipodDrive) {
  if (!anyPackageChecked(plugInList)) {
    MsgBox("Please select a package to install");
    return;
  }
  // Any failure stops the whole operation: later packages are not installed
  // and the start script is not written.
  try {
    std::string composed;
    for (int i = 0; i < plugInList->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = plugInList->topLevelItem(i);
      if (item->checkState(0) != Qt::Checked) continue;
      automation::Object package = host.objectOfTag(tagOf(item));
      composed += automation::callByName(package, "get_startFile").toText();
      // A CR LF follows once anything has been gathered. So "a" then "b" gives "a\r\nb\r\n", and
      // packages with empty texts ahead of any text add nothing.
      if (!composed.empty()) composed += "\r\n";
      // Built anew from `ipodDrive` for each package.
      Variant drive(ipodDrive);
      automation::callByName(package, "do_Execute", {Variant::byRef(drive)});
      automation::callByName(package, "addToCfg");
    }
    // The script gets one more CR LF here, and writeTextRecord adds another.
    if (!composed.empty()) writeStartScript(ipodDrive, composed + "\r\n");
  } catch (const automation::AutomationError& e) {
    MsgBox(e.description());
  } catch (const platform::FileSystemError& e) {
    MsgBox(e.what());
  }
}

}  // namespace corvina
