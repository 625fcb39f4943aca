/*
 * Tests the device page built from a management fixture: the hardware tree, the iPod disk's
 * property list, the iPod label, status bar panels, the detection bar and the wait panel. Each
 * test writes its fixture text and then calls start(), which runs the scan. Variants of
 * kComputerWithIpod are made by filling its %PARTITIONS% marker and by find/replace or insert on
 * the text, so each test changes only what it checks.
 */
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

#include "controls/status_bar.h"
#include "controls/uc_firefox_wait.h"
#include "device/device_properties.h"
#include "device/hardware_classes.h"
#include "platform/events.h"
#include "platform/qt_platform.h"
#include "ui_fixture.h"

namespace corvina::testing {
namespace {

// A computer whose hardware lists a system disk and then the iPod's disk,
// with classes before and after the disk drives.
const char* kComputerWithIpod =
    "[Win32_ComputerSystem]\nCaption=LAB-PC\n"
    "[Win32_Processor]\nCaption=x64 Family 6 Model 158 Stepping 10\n"
    "[Win32_Keyboard]\nCaption=Enhanced (101- or 102-key)\n"
    "[Win32_DiskDrive]\nCaption=ST3500418AS\nName=\\\\.\\PHYSICALDRIVE0\n"
    "[Win32_DiskDrive]\nBytesPerSector=512\nCaption=Apple iPod USB Device\nIndex=1\nInterfaceType=USB\n"
    "MediaType=Removable Media\nName=\\\\.\\PHYSICALDRIVE1\nPartitions=%PARTITIONS%\n"
    "SerialNumber=000A27001A2B3C4D\nSize=30005821440\nStatus\n"
    "[Win32_FloppyDrive]\nCaption=Floppy disk drive\n"
    "[Win32_Printer]\nCaption=Office Printer\n";

std::string computerWithIpod(const std::string& partitions) {
  std::string text = kComputerWithIpod;
  // 12 is the length of "%PARTITIONS%", so only the marker is replaced; for example, "2" gives the
  // line Partitions=2.
  text.replace(text.find("%PARTITIONS%"), 12, partitions);
  return text;
}

// Only direct children are read, in order, from column 0.
QStringList childTexts(const QTreeWidgetItem* node) {
  QStringList texts;
  for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
  return texts;
}

class DevicePageTest : public MainWindowFixture {};

// The fixture has no pointing device or CD drive, yet both appear among the expected children, so
// classes are listed even with no instances, and listing ends at the iPod disk's class.
TEST_F(DevicePageTest, TheIpodDiskGivesItsPropertiesDiskNumberAndSummary) {
  wmi.write(computerWithIpod("2"));
  ASSERT_TRUE(start());

  QTreeWidget* tree = window->trvComputer;
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* computer = tree->topLevelItem(0);
  EXPECT_EQ(computer->text(0), "LAB-PC");
  // The scan stops at the iPod's disk: nothing after the disk drives, and
  // the disk drives end with the iPod.
  EXPECT_EQ(childTexts(computer), (QStringList{"Processor", "Keyboard", "PointingDevice", "CDROMDrive", "DiskDrive"}));
  EXPECT_EQ(childTexts(computer->child(4)), (QStringList{"ST3500418AS", "Apple iPod USB Device"}));
  // The iPod disk node is the current item, and the property list below shows that disk's values.
  EXPECT_EQ(tree->currentItem(), computer->child(4)->child(1));

  QTreeWidget* list = window->lsvProperties;
  EXPECT_EQ(list->headerItem()->text(0), "Property");
  EXPECT_EQ(list->headerItem()->text(1), "Value");
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows << list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1);
  // Index 1 is left out like every value of 1, and so is the Null Status.
  EXPECT_EQ(rows, (QStringList{"BytesPerSector=512", "Caption=Apple iPod USB Device", "InterfaceType=USB",
                               "MediaType=Removable Media", "Name=\\\\.\\PHYSICALDRIVE1", "Partitions=2",
                               "SerialNumber=000A27001A2B3C4D", "Size=30005821440"}));
  // Each column is at least as wide as one of its entries in the list's font, so those entries are
  // not cut off.
  QFontMetrics metrics(list->font());
  EXPECT_GE(list->header()->sectionSize(1), metrics.horizontalAdvance("Apple iPod USB Device"));
  EXPECT_GE(list->header()->sectionSize(0), metrics.horizontalAdvance("SerialNumber"));

  // Only a computer\class\caption path names an instance.
  DevicePropertiesPage page{window.get(), window->lbliPod, list, tree, window->picWait, window->prbDetecting,
                            window->waitAnimation, window->StatusBar1};
  // These paths have two parts, four parts and none, so none of them replaces the iPod's eight
  // rows.
  for (const char* path : {"LAB-PC\\DiskDrive", "LAB-PC\\DiskDrive\\Apple iPod USB Device\\x", ""}) {
    showNodeProperties(page, path);
    EXPECT_EQ(list->topLevelItemCount(), rows.size()) << path;
  }
  // A three-part path to the system disk replaces the rows with that disk's Caption and Name.
  showNodeProperties(page, "LAB-PC\\DiskDrive\\ST3500418AS");
  EXPECT_EQ(list->topLevelItemCount(), 2);

  // The two-iPod test gets 3 from a disk that has only Name=\\.\PHYSICALDRIVE3 and no Index, so
  // here the 1 agrees with PHYSICALDRIVE1.
  EXPECT_EQ(app().ipodDiskNumber, 1);
  EXPECT_EQ(window->lbliPod->text(),
            "iPod: video\r\nDrive Location: 1\r\nHard Drive Size: 30005821440\r\nSerial Number: 000A27001A2B3C4D\r\n"
            "iPodLinux is installed\r\nRockbox is not installed\r\n");
  EXPECT_EQ(window->StatusBar1->panelText(3), "iPod: video");
  EXPECT_EQ(window->StatusBar1->panelText(4), "iPodpatcher: 1");
  EXPECT_FALSE(window->picWait->isVisibleTo(window.get()));
  EXPECT_EQ(window->prbDetecting->value(), 10);  // five classes, 2 each
}

// One partition and a ROCKBOX.IPOD file: Rockbox is reported from the file, iPodLinux is not, and
// Partitions=1 is left out of the list.
TEST_F(DevicePageTest, RockboxIsFoundByItsFileWhateverThePartitionCount) {
  wmi.write(computerWithIpod("1"));
  folder.write("ipod/ROCKBOX.IPOD", "");
  ASSERT_TRUE(start());
  EXPECT_FALSE(window->lsvProperties->findItems("Partitions", Qt::MatchExactly).size());
  EXPECT_TRUE(window->lbliPod->text().endsWith("iPodLinux is not installed\r\nRockbox is installed\r\n"));
}

// With the caption changed so it no longer matches, every class of kHardwareClasses is listed;
// children 0, 44 and 55 check places in that table.
TEST_F(DevicePageTest, WithoutAnIpodDiskEveryClassIsScannedAndNoDiskNumberIsSet) {
  std::string text = computerWithIpod("2");
  // 21 is the length of "Apple iPod USB Device".
  text.replace(text.find("Apple iPod USB Device"), 21, "Apple iPod IEEE 1394 SBP2 Device");
  wmi.write(text);
  ASSERT_TRUE(start());

  QTreeWidgetItem* computer = window->trvComputer->topLevelItem(0);
  ASSERT_EQ(computer->childCount(), static_cast<int>(kHardwareClasses.size()));
  EXPECT_EQ(computer->child(0)->text(0), "Processor");
  EXPECT_EQ(computer->child(55)->text(0), "TemperatureProbe");
  EXPECT_EQ(childTexts(computer->child(44)), QStringList{"Office Printer"});
  EXPECT_EQ(window->lsvProperties->topLevelItemCount(), 0);
  EXPECT_EQ(app().ipodDiskNumber, kNoDiskNumber);
  EXPECT_EQ(window->lbliPod->text(),
            "iPod: video\r\nDrive Location: 0\r\nHard Drive Size: 0\r\nSerial Number: \r\n"
            "iPodLinux is not installed\r\nRockbox is not installed\r\n");
  EXPECT_EQ(window->StatusBar1->panelText(4), "iPodpatcher: 0");
  EXPECT_EQ(window->prbDetecting->value(), 100);
  EXPECT_FALSE(window->picWait->isVisibleTo(window.get()));
}

// The DoEvents handler runs each time the scan lets messages through; while the panel is visible
// it records bar values and checks that the panel is centred and animating.
TEST_F(DevicePageTest, TheWaitPanelShowsCentredAndTurnsWhileTheScanLetsMessagesRun) {
  wmi.write("[Win32_ComputerSystem]\nCaption=LAB-PC\n");
  std::vector<int> progress;  // prbDetecting whenever messages ran with the panel up
  bool centred = true, turning = true;
  platform::setDoEventsHandler([&] {
    if (!window->picWait->isVisibleTo(window.get())) return;
    // Only changes are recorded, so repeated calls at one value count once.
    if (progress.empty() || progress.back() != window->prbDetecting->value())
      progress.push_back(window->prbDetecting->value());
    centred = centred && window->picWait->geometry().center() == window->rect().center();
    turning = turning && window->waitAnimation->isRunning();
  });
  // installQtEventLoop comes before ASSERT_TRUE so the handler, which captures these locals by
  // reference, is replaced even if the test stops there.
  bool started = start();
  platform::installQtEventLoop();
  ASSERT_TRUE(started);
  // Two per class until the bar is full, never beyond it.
  ASSERT_EQ(progress.size(), 51u);
  // The 51 values are 0 and fifty steps of 2 up to 100; the classes after the fiftieth leave the
  // bar at 100.
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress[1], 2);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(centred);
  EXPECT_TRUE(turning);
  EXPECT_FALSE(window->picWait->isVisibleTo(window.get()));
  EXPECT_FALSE(window->waitAnimation->isRunning());
}

// The extra iPod disk is inserted before the first one, so it is listed first; the disk number 3
// and three rows (Caption, Name, Size) show that the first match wins.
TEST_F(DevicePageTest, TwoIpodsGiveTheFirstListedDisksProperties) {
  std::string text = computerWithIpod("2");
  text.insert(text.find("[Win32_DiskDrive]\nBytesPerSector"),
              "[Win32_DiskDrive]\nCaption=Apple iPod USB Device\nName=\\\\.\\PHYSICALDRIVE3\nSize=1000\n");
  wmi.write(text);
  ASSERT_TRUE(start());
  EXPECT_EQ(app().ipodDiskNumber, 3);
  EXPECT_EQ(window->lsvProperties->topLevelItemCount(), 3);
  EXPECT_EQ(window->StatusBar1->panelText(4), "iPodpatcher: 3");
}

}  // namespace
}  // namespace corvina::testing
