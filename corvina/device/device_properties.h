// The iPod page's device properties: the computer's hardware tree, the iPod
// disk's property list, the summary label and the status line's iPod panels.
// Runs once at start-up, on the user-interface thread, letting window
// messages run between steps so that the wait panel keeps painting.
#pragma once

#include <QString>

#include "device/device_facts.h"

class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace corvina {

namespace controls {
class StatusBar;
class ucFirefoxWait;
}  // namespace controls

// The controls the device properties fill.
struct DevicePropertiesPage {
  QWidget* window = nullptr;  // the wait panel is centred on it
  QLabel* lbliPod = nullptr;
  QTreeWidget* lsvProperties = nullptr;
  QTreeWidget* trvComputer = nullptr;
  QWidget* picWait = nullptr;
  QProgressBar* prbDetecting = nullptr;
  controls::ucFirefoxWait* waitAnimation = nullptr;  // turns while picWait shows
  controls::StatusBar* statusBar = nullptr;
};

// Scans the hardware, reads the iPod disk's facts, sets ipodDiskNumber and
// shows the summary and the status panels 3 ("iPod: ...") and 4
// ("iPodpatcher: ..."). Returns the facts.
DeviceFacts showDeviceProperties(const DevicePropertiesPage& page);

// Builds the tree class by class and stops at the iPod's disk, whose
// properties then fill the list.
void scanComputerHardware(const DevicePropertiesPage& page);

// Fills the property list with the instance a "computer\class\caption" path
// names; any other path does nothing.
void showNodeProperties(const DevicePropertiesPage& page, const QString& path);

// Sizes each column to its longest text, header included.
void autoSizeColumns(QTreeWidget* list);

// A tree node's path: the texts from its top-level node down, joined by "\".
QString nodeFullPath(const QTreeWidgetItem* node);

}  // namespace corvina
