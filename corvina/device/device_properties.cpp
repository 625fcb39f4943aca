/*
 * Fills the iPod page from WMI queries. scanComputerHardware builds the hardware tree under the
 * computer's node and stops at the iPod's disk, whose properties showNodeProperties lists.
 * showDeviceProperties then reads that list back row by row into DeviceFacts. It records the disk
 * number in the app state and writes the summary label and the status panels. The property list is
 * the handoff between the scan and the facts, so the facts are filled only when the scan reached
 * the iPod's disk. A WaitPanelShown guard keeps the wait panel up for the whole scan.
 */
#include "device_properties.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QTreeWidget>

#include <cmath>

#include "controls/status_bar.h"
#include "controls/uc_firefox_wait.h"
#include "device/hardware_classes.h"
#include "device/sysinfo.h"
#include "device/wmi_queries.h"
#include "platform/events.h"
#include "platform/file_system.h"
#include "program/app_state.h"

namespace corvina {
namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Shows the wait panel centred on the window with its animation turning, and
// hides it again however the scan ends. The animation's timer runs whenever
// the scan lets window messages run.
class WaitPanelShown {
 public:
  explicit WaitPanelShown(const DevicePropertiesPage& page) : page_(page) {
    // Centring uses the sizes at this moment, with integer division; the panel is raised so the
    // tree and the list do not cover it.
    page.picWait->move((page.window->width() - page.picWait->width()) / 2,
                       (page.window->height() - page.picWait->height()) / 2);
    page.picWait->raise();
    page.picWait->show();
    if (page.waitAnimation) page.waitAnimation->start();
  }
  // Runs on the early return at the iPod's disk as well as at the end of a full scan, so the panel
  // never stays up.
  ~WaitPanelShown() {
    if (page_.waitAnimation) page_.waitAnimation->stop();
    page_.picWait->hide();
  }

 private:
  const DevicePropertiesPage& page_;
};

}  // namespace

QString nodeFullPath(const QTreeWidgetItem* node) {
  QStringList parts;
  // Walks up to the root, prepending each text: a caption under "DiskDrive" under the computer's
  // caption gives "computer\DiskDrive\caption".
  for (; node; node = node->parent()) parts.prepend(node->text(0));
  return parts.join('\\');
}

void autoSizeColumns(QTreeWidget* list) {
  QFontMetrics metrics(list->font());
  QFontMetrics headerMetrics(list->header()->font());
  const int padding = 16;
  // With stretching off, the last column keeps the width computed below and does not fill the
  // remaining space.
  list->header()->setStretchLastSection(false);
  for (int column = 0; column < list->columnCount(); ++column) {
    // A hidden header adds nothing to the width, and only top-level rows are measured.
    int width = list->isHeaderHidden() ? 0 : headerMetrics.horizontalAdvance(list->headerItem()->text(column));
    for (int row = 0; row < list->topLevelItemCount(); ++row)
      width = std::max(width, metrics.horizontalAdvance(list->topLevelItem(row)->text(column)));
    list->header()->resizeSection(column, width + padding);
  }
}

void showNodeProperties(const DevicePropertiesPage& page, const QString& path) {
  QStringList parts = path.split('\\');
  // A caption that itself contains "\" splits into more than three parts, so such a node leaves
  // the list as it was.
  if (parts.size() != 3) return;
  page.lsvProperties->clear();
  for (const std::string& entry :
       listWmiProperties(parts[0].toStdString(), parts[1].toStdString(), parts[2].toStdString())) {
    // The name never holds "^"; the value may.
    size_t mark = entry.find('^');
    auto* row = new QTreeWidgetItem(page.lsvProperties);
    row->setText(0, text(entry.substr(0, mark)));
    // An entry without "^" becomes a name with an empty value.
    row->setText(1, mark == std::string::npos ? QString() : text(entry.substr(mark + 1)));
    platform::DoEvents();
  }
  autoSizeColumns(page.lsvProperties);
}

void scanComputerHardware(const DevicePropertiesPage& page) {
  page.trvComputer->clear();
  WaitPanelShown waitPanel(page);

  // The first caption of the computer system becomes the parent of every class node; any further
  // captions stay as extra top-level nodes.
  QTreeWidgetItem* computer = nullptr;
  for (const std::string& caption : listWmiCaptions("Win32_ComputerSystem")) {
    auto* node = new QTreeWidgetItem(page.trvComputer, QStringList{text(caption)});
    if (!computer) computer = node;
    platform::DoEvents();
  }

  // With 56 classes, the step is lround(1.79), which is 2, so the bar reaches 100 after 50 classes
  // and is capped from then on.
  const int step = static_cast<int>(std::lround(100.0 / kHardwareClasses.size()));
  for (const char* className : kHardwareClasses) {
    if (page.prbDetecting->value() < 100) page.prbDetecting->setValue(std::min(100, page.prbDetecting->value() + step));
    // "Win32_DiskDrive" becomes "DiskDrive", the middle part of the path that showNodeProperties
    // passes on as the class.
    QString classNode = QString(className).mid(QString("Win32_").size());
    auto* classItem = computer ? new QTreeWidgetItem(computer, QStringList{classNode})
                               : new QTreeWidgetItem(page.trvComputer, QStringList{classNode});
    for (const std::string& caption : listWmiCaptions(className)) {
      auto* node = new QTreeWidgetItem(classItem, QStringList{text(caption)});
      if (caption == kIpodDiskCaption) {
        page.trvComputer->expandItem(classItem);
        if (computer) page.trvComputer->expandItem(computer);
        page.trvComputer->setCurrentItem(node);
        showNodeProperties(page, nodeFullPath(node));
        // Classes after the iPod's disk are never queried.
        return;
      }
      platform::DoEvents();
    }
    platform::DoEvents();
  }
}

DeviceFacts showDeviceProperties(const DevicePropertiesPage& page) {
  page.lsvProperties->setColumnCount(2);
  page.lsvProperties->setHeaderLabels({"Property", "Value"});
  page.lsvProperties->setHeaderHidden(false);
  scanComputerHardware(page);

  DeviceFacts facts;
  // These are the rows that showNodeProperties left; fields without a row keep their defaults.
  for (int row = 0; row < page.lsvProperties->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = page.lsvProperties->topLevelItem(row);
    applyPropertyRow(facts, item->text(0).toStdString(), item->text(1).toStdString());
    platform::DoEvents();
  }
  // Stored even when it is kNoDiskNumber.
  app().ipodDiskNumber = facts.diskNumber;
  facts.rockboxInstalled = platform::fileExists(app().ipodDrive + "\\rockbox.ipod");

  std::string generation = findSysinfo();
  // findSysinfo may ask the user and end the program; the widgets are left alone after that.
  if (platform::programEnded()) return facts;  // "No" to making a SysInfo
  page.lbliPod->setText(text("iPod: " + generation + "\r\n" + summaryText(facts)));
  // findSysinfo runs a second time here, so its questions can appear again.
  page.statusBar->setPanelText(3, text("iPod: " + findSysinfo()));
  if (platform::programEnded()) return facts;
  page.statusBar->setPanelText(4, QString("iPodpatcher: %1").arg(shownDiskNumber(facts.diskNumber)));
  return facts;
}

}  // namespace corvina
