/*
 * Hosts the plug-ins. loadPlugins makes one object per library and hands each the main window
 * through setup, during which the plug-in calls back RegisterPlugin. Registration adds a Plugins
 * menu entry, plus a checkable package-list item for type 0, each tagged "slot.type" with the slot
 * of the library being set up. Menu entries and buttons later turn tags or captions back into
 * objects through objectOfTag and callEachNamed. They call members by name and show automation
 * errors in a message box.
 */
#include "plugin_host.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include "automation/class_registry.h"
#include "platform/events.h"
#include "program/file_helpers.h"
#include "program/message_box.h"

namespace corvina {
namespace {

using automation::Arguments;
using automation::AutomationError;
using automation::Object;
using automation::Variant;

// Item data roles: the tag as text, and the picture number.
constexpr int kTagRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;

QIcon drawPicture(QColor color, const char* letter) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(color.darker(140));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
  return QIcon(pixmap);
}

// The first part of a tag ("2" of "2.0") as a 16-bit integer.
int16_t slotOfTag(const std::string& tag) {
  // With no dot, the whole tag is converted.
  return Variant(tag.substr(0, tag.find('.'))).toInt16();
}

}  // namespace

std::string tagOf(const QAction* entry) { return entry->data().toString().toStdString(); }
std::string tagOf(const QTreeWidgetItem* item) { return item->data(0, kTagRole).toString().toStdString(); }

PluginHost::PluginHost(QMenu* mnuPlugins, QList<QAction*>& mnuPluginList, QTreeWidget* plugInList)
    : QObject(mnuPlugins), mnuPlugins_(mnuPlugins), mnuPluginList_(mnuPluginList), plugInList_(plugInList) {}

const QList<QIcon>& PluginHost::ImageList1() {
  // Picture 1 for "Pellet Plugin", 2 for "Wyvern Plugin", 3 for the others.
  static const QList<QIcon> pictures{drawPicture(QColor(214, 120, 40), "P"), drawPicture(QColor(46, 140, 80), "W"),
                                     drawPicture(QColor(55, 95, 160), "+")};
  return pictures;
}

int PluginHost::pictureOf(const QTreeWidgetItem* item) { return item->data(0, kPictureRole).toInt(); }

void PluginHost::loadPlugins(const std::string& pluginFolder, const Object& mainWindow) {
  ListValue files = GetFolderFiles(pluginFolder, "*dll", true);
  // Resets to one empty slot, so slot 0 exists even when the folder has no library.
  pluginObjects_.assign(1, nullptr);
  if (AryIsEmpty(files)) return;
  for (size_t i = 0; i < files->size(); ++i) {
    const std::string& file = (*files)[i];
    // Grows to hold slot i before setup runs. RegisterPlugin, called from inside setup, takes the
    // last slot as the registering plug-in's. For the third library (i = 2) there are three slots,
    // so a type 0 registration is tagged "2.0". A slot whose object cannot be made stays null and
    // keeps its number, so later tags still match file positions.
    pluginObjects_.resize(i + 1);
    auto report = [&](const AutomationError& e) { MsgBox("Plugin Error on [" + file + "] " + e.description() + "."); };
    // Each step that fails is reported and the next one runs, so a library
    // that yields no object gives two messages and its slot stays empty.
    std::string className = GetBaseName(file) + ".plugin";
    try {
      pluginObjects_[i] = automation::CreateObject(className);
    } catch (const AutomationError& e) {
      report(e);
    }
    try {
      Variant form(mainWindow);
      // The window goes by reference; on a null slot this call fails and gives the second message.
      automation::callByName(pluginObjects_[i], "setup", {Variant::byRef(form)});
    } catch (const AutomationError& e) {
      report(e);
    }
    platform::DoEvents();
  }
}

Variant PluginHost::RegisterPlugin(const Variant&, const Variant& pluginName, const Variant& pluginType) {
  std::string name = pluginName.toText();
  int16_t type = pluginType.toInt16();
  // Pairs the slot being loaded with the type: type 1 from slot 0 gives "0.1".
  std::string tag = std::to_string(static_cast<int>(pluginObjects_.size()) - 1) + "." + std::to_string(type);

  auto* entry = new QAction(QString::fromStdString(name), mnuPlugins_);
  entry->setObjectName("mnuPluginList");
  entry->setData(QString::fromStdString(tag));
  entry->setVisible(true);
  // The entry's position, taken before appending; the trigger handler keeps this number.
  int index = static_cast<int>(mnuPluginList_.size());
  mnuPlugins_->addAction(entry);
  mnuPluginList_.append(entry);
  connect(entry, &QAction::triggered, this, [this, index] { menuEntryChosen(index); });

  // Only type 0 plug-ins become package items; other types are reached only through the menu or
  // the buttons.
  if (type == 0) {
    auto* item = new QTreeWidgetItem(plugInList_, QStringList{QString::fromStdString(name)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, kTagRole, QString::fromStdString(tag));
    int picture = name == "Pellet Plugin" ? 1 : name == "Wyvern Plugin" ? 2 : 3;
    item->setData(0, kPictureRole, picture);
    item->setIcon(0, ImageList1()[picture - 1]);
  }
  return Variant();
}

Object PluginHost::objectOfTag(const std::string& tag) const {
  int16_t slot = slotOfTag(tag);
  // A slot in range can still be null when its object could not be made; the call on it then
  // fails.
  if (slot < 0 || static_cast<size_t>(slot) >= pluginObjects_.size())
    throw AutomationError(9, "Subscript out of range");
  return pluginObjects_[static_cast<size_t>(slot)];
}

void PluginHost::menuEntryChosen(int index) {
  if (index < 1 || index >= mnuPluginList_.size()) return;
  try {
    std::string tag = tagOf(mnuPluginList_[index]);
    size_t dot = tag.find('.');
    // The part after the dot goes to startup, so tag "0.1" starts the plug-in with 1.
    int16_t type = Variant(dot == std::string::npos ? std::string() : tag.substr(dot + 1)).toInt16();
    automation::callByName(objectOfTag(tag), "startup", {Variant(type)});
  } catch (const AutomationError& e) {
    MsgBox(e.description());
  }
}

bool PluginHost::callEachNamed(const std::string& displayName, const std::string& member,
                               const std::function<Arguments()>& arguments) {
  bool found = false;
  for (int i = 1; i < mnuPluginList_.size(); ++i) {
    if (mnuPluginList_[i]->text().toStdString() != displayName) continue;
    found = true;
    // Arguments are built anew for each match. An error from one plug-in propagates at once, so
    // later matches are not called.
    Arguments args = arguments();
    automation::callByName(objectOfTag(tagOf(mnuPluginList_[i])), member, args);
  }
  return found;
}

void PluginHost::installModules(const std::string& ipodDrive) {
  // A failing plug-in is reported and nothing else happens.
  try {
    // Having no Module Plugin means no call and no message.
    callEachNamed("Module Plugin", "InstallModules", [&] { return Arguments{Variant(ipodDrive)}; });
  } catch (const AutomationError& e) {
    MsgBox(e.description());
  }
}

void PluginHost::fixMakeSysinfo(const std::string& ipodDrive, const std::string& ipodGeneration) {
  bool found = false;
  try {
    Variant drive(ipodDrive), generation(ipodGeneration);
    found = callEachNamed("SysInfo Plugin", "FixInfo_Click",
                          [&] { return Arguments{Variant::byRef(drive), Variant::byRef(generation)}; });
  } catch (const AutomationError& e) {
    MsgBox(e.description());
    // After an error, the "not found" message is not shown.
    return;
  }
  if (!found) MsgBox("Sysinfo Plugin Not Found");
}

void PluginHost::gantry(const std::string& ipodDrive, int ipodDiskNumber) {
  try {
    Variant drive(ipodDrive);
    callEachNamed("Gantry Plugin", "GetDrive",
                  [&] { return Arguments{Variant::byRef(drive), Variant(std::to_string(ipodDiskNumber))}; });
  } catch (const AutomationError& e) {
    MsgBox(e.description());
  }
}

}  // namespace corvina
