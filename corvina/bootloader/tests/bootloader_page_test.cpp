// The Bootloader page's wiring: the loader list and menu entries that
// start-up fills, and the ways to install a loader from them.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <fstream>
#include <sstream>

#include "controls/status_bar.h"
#include "window/main_menu.h"
#include "../../tests/ui_fixture.h"

namespace corvina::testing {
namespace {

using platform::MsgAnswer;

class BootloaderPageTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    folder.write("app/Files/loader1.bin", "one");
    folder.write("app/Files/loader2.5.bin", "two-five");
    folder.write("app/Files/notes.txt");
    // A partition tool that does its work.
    std::filesystem::permissions(folder.write("app/temp/ipodpatcher.exe", "#!/bin/sh\nexit 0\n"),
                                 std::filesystem::perms::owner_all);
    ASSERT_TRUE(start());
  }
  QStringList listed() {
    QStringList items;
    for (int i = 0; i < window->LoaderList->count(); ++i) items << window->LoaderList->item(i)->text();
    return items;
  }
  QListWidgetItem* item(const QString& text) { return window->LoaderList->findItems(text, Qt::MatchExactly).value(0); }
  std::string installed() {
    std::ifstream in(folder.path() / "app/temp/loader.bin", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(BootloaderPageTest, ListsTheLoadersThenCustomAndAddsMenuEntries) {
  QStringList items = listed();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items.last(), "Custom");
  items.removeLast();
  items.sort();
  EXPECT_EQ(items, (QStringList{"loader1.bin", "loader2.5.bin"}));
  for (int i = 0; i < window->LoaderList->count(); ++i) EXPECT_FALSE(window->LoaderList->item(i)->icon().isNull());

  const QList<QAction*>& entries = window->mainMenu()->addBoot;
  ASSERT_EQ(entries.size(), 3);
  EXPECT_TRUE(entries[0]->isSeparator());
  EXPECT_EQ(entries[1]->text(), window->LoaderList->item(0)->text());
  EXPECT_EQ(entries[2]->text(), window->LoaderList->item(1)->text());
  EXPECT_TRUE(entries[1]->isVisible());
}

TEST_F(BootloaderPageTest, ButtonDoubleClickAndMenuEntryInstallTheSameFile) {
  click(window->lowerMnu);  // nothing selected: nothing happens
  EXPECT_TRUE(dialogs.shown().empty());

  window->LoaderList->setCurrentItem(item("loader2.5.bin"));
  dialogs.expectMessage("This will install loader2.5.bin.", MsgAnswer::No);
  click(window->lowerMnu);
  EXPECT_EQ(installed(), "");

  dialogs.expectMessage("This will install loader2.5.bin.", MsgAnswer::Yes);
  emit window->LoaderList->itemDoubleClicked(item("loader2.5.bin"));
  EXPECT_EQ(installed(), "two-five");
  EXPECT_EQ(window->StatusBar1->panelText(1), "Status: Loading ...");

  QAction* entry = window->mainMenu()->addBoot[1]->text() == "loader1.bin" ? window->mainMenu()->addBoot[1]
                                                                             : window->mainMenu()->addBoot[2];
  // The menu entry asks about its own file (installing it is the same code
  // as the button's, tested with the workflows).
  dialogs.expectMessage("This will install loader1.bin.", MsgAnswer::No);
  entry->trigger();
  EXPECT_EQ(installed(), "two-five");
  dialogs.verifyAllShown();
}

TEST_F(BootloaderPageTest, PartitionButtonsStartTheirWorkflows) {
  app().ipodDiskNumber = kNoDiskNumber;
  dialogs.expectMessage("The iPod's disk was not found");
  window->Command15->click();

  dialogs.expectSaveFile("");
  window->Command16->click();
  EXPECT_EQ(window->StatusBar1->panelText(1), "Status: idle");
  EXPECT_FALSE(window->ProgressBar2->isVisible());

  dialogs.expectOpenFile("");
  window->Command17->click();
  dialogs.verifyAllShown();
  ASSERT_EQ(dialogs.shown().size(), 3u);
  EXPECT_EQ(dialogs.shown()[1].title, "Select a location to output");
}

}  // namespace
}  // namespace corvina::testing
