// The editor page inside the real main window: the list, its commands, the
// preview, the colour picker and the command-line argument at start-up.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/tab_button2.h"
#include "controls/tab_menu.h"
#include "controls/theme.h"
#include "loaderconfig/color_box.h"
#include "loaderconfig/loader_config_page.h"
#include "loaderconfig/loader_preview.h"
#include "loaderconfig/loader_setup.h"
#include "window/main_menu.h"
#include "tests/ui_fixture.h"

namespace corvina::testing {
namespace {

using platform::MsgAnswer;

// A device file with two boot items, both colours, default 2 and timeout 15, in CR LF lines.
const char* kDemoCfg =
    "Apple OS @ ramimg\r\niPodLinux @ (hd0,1)/kernel.bin\r\nbg_color = (0,0,0)\r\nhilight_color = (0,0,255)\r\n"
    "default = 2\r\ntimeout = 15\r\n";

class LoaderConfigPageTest : public MainWindowFixture {
 protected:
  // The shared colours are inline namespace variables, so they are reset around each test to keep
  // one test's picks out of the next.
  void SetUp() override {
    MainWindowFixture::SetUp();
    LoaderSetup::bgColor = {};
    LoaderSetup::hilightColor = {};
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    LoaderSetup::bgColor = {};
    LoaderSetup::hilightColor = {};
  }
  // Writes the device's file, starts the window, opens the editor tab and loads the device's file.
  void startWithDeviceCfg(const std::string& text = kDemoCfg) {
    folder.write("ipod/loader.cfg", text);
    ASSERT_TRUE(start());
    window->TabButton21->clickTab(2);  // the editor page
    click(window->loadiPodCfg);
  }
  QStringList row(int i) {
    QTreeWidgetItem* item = window->Lvw->topLevelItem(i);
    if (!item) return {};
    return {item->text(0), item->text(1), item->text(2)};
  }
  void select(int i) { window->Lvw->setCurrentItem(window->Lvw->topLevelItem(i)); }
  // Read in binary mode so that CR LF line ends are compared exactly as written.
  std::string deviceBytes() {
    std::ifstream in(std::filesystem::path(ipodFolder) / "loader.cfg", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  LoaderPreviewModel& model() { return window->preview->model(); }
};

TEST_F(LoaderConfigPageTest, LoadShowsTheEntriesInThreeColumnsAndFillsThePreview) {
  startWithDeviceCfg();
  QTreeWidgetItem* header = window->Lvw->headerItem();
  EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2)}),
            (QStringList{"Name", "@/=", "Path/Value"}));
  ASSERT_EQ(window->Lvw->topLevelItemCount(), 6);
  EXPECT_EQ(row(0), (QStringList{"Apple OS", "@", "ramimg"}));
  EXPECT_EQ(row(2), (QStringList{"bg_color", "=", "(0,0,0)"}));
  EXPECT_EQ(model().itemCount(), 2);
  // The preview caption keeps the blank before '@', while the list's name column has none.
  EXPECT_EQ(model().item(1).caption, "Apple OS ");
  // default = 2 puts the bar on row 2: 1200 + 255 = 1455.
  EXPECT_EQ(model().selectionBar().top, 1455);
  EXPECT_EQ(model().barColor(), (Rgb{0, 0, 255}));
  // The loaded timeout starts the preview's one-second countdown.
  EXPECT_TRUE(window->preview->Timer1.isActive());
  EXPECT_EQ(window->preview->Timer1.interval(), 1000);

  // "Edit Color" follows the selected row's name.
  EXPECT_FALSE(window->Command6->isEnabled());
  select(2);
  EXPECT_TRUE(window->Command6->isEnabled());
  select(5);
  EXPECT_FALSE(window->Command6->isEnabled());
}

TEST_F(LoaderConfigPageTest, EditAndDoneRewriteTheRowInPlace) {
  startWithDeviceCfg();
  // Command8 with no row selected does not start editing.
  click(window->Command8);  // no row selected: nothing to edit
  EXPECT_FALSE(window->loaderConfig->editing());
  select(5);
  click(window->Command8);
  EXPECT_EQ(window->Command8->text(), "Done");
  EXPECT_TRUE(window->editTxt->isVisible());
  // The edit box shows the row joined with no blanks around the separator.
  EXPECT_EQ(window->editTxt->text(), "timeout=15");
  window->editTxt->setText("timeout=10");
  select(0);  // another row selected meanwhile: the edited row still takes the text
  click(window->Command8);
  EXPECT_EQ(window->Command8->text(), "Edit");
  EXPECT_FALSE(window->editTxt->isVisible());
  EXPECT_EQ(row(5), (QStringList{"timeout", "=", "10"}));
  EXPECT_EQ(row(0), (QStringList{"Apple OS", "@", "ramimg"}));
  EXPECT_EQ(model().countdownStart(), 15);  // not applied by an edit

  // With the Spanish captions the button still edits; afterwards it reads "Edit".
  app().currentLanguage = "Español";
  window->applyLanguage();
  EXPECT_EQ(window->Command8->text(), "Redacte");
  select(1);
  click(window->Command8);
  // An empty text leaves the row as it was.
  window->editTxt->setText("");
  click(window->Command8);
  EXPECT_EQ(window->Command8->text(), "Edit");
  EXPECT_EQ(row(1), (QStringList{"iPodLinux", "@", "(hd0,1)/kernel.bin"}));
}

TEST_F(LoaderConfigPageTest, AddRemoveAndSaveReachTheDevicesFile) {
  startWithDeviceCfg("Apple OS@ramimg\r\n");
  // The Add commands and one typed line bring the list to eight rows. Removing row 0 and saving
  // writes the remaining seven.
  for (QAction* command : window->mainMenu()->loaderCfgAdds) command->trigger();
  window->lvwTxtAdd->setText("Extra @ (hd0,2)/kernel.bin");
  click(window->lvwTxtAddBtn);
  ASSERT_EQ(window->Lvw->topLevelItemCount(), 8);
  EXPECT_EQ(row(6), (QStringList{"hilight_color", "=", "(0,0,255)"}));
  EXPECT_EQ(model().itemCount(), 2);  // the menu's boot items wait for a rebuild
  select(0);
  click(window->Command7);
  click(window->Command2);
  // Each line ends in CR LF, and the typed line keeps its blanks around '@' exactly as entered.
  EXPECT_EQ(deviceBytes(),
            "Apple OS@ramimg\r\niPodLinux@(hd0,1)/kernel.bin\r\nDisk Mode@diskmode\r\nSleep@standby\r\n"
            "bg_color=(0,0,0)\r\nhilight_color=(0,0,255)\r\nExtra @ (hd0,2)/kernel.bin\r\n");
  EXPECT_EQ(model().item(1).caption, "Apple OS");
}

TEST_F(LoaderConfigPageTest, ColorPickerWritesBackToTheRowItWasOpenedFor) {
  startWithDeviceCfg();
  select(3);
  // Opened on row 3 (hilight_color), the picker gets that colour's texts and the 1-based position
  // 4.
  click(window->Command6);
  ColorBox* box = window->loaderConfig->colorBox();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), "Color Box");
  EXPECT_EQ((QStringList{box->Text1->text(), box->Text2->text(), box->Text3->text()}),
            (QStringList{"0", "0", "255"}));
  EXPECT_EQ(box->position(), 4);

  // Rows above it removed while the picker is open: OK still finds it.
  select(0);
  // Removing row 0 moves hilight_color up to row 2, and OK still updates it there.
  click(window->Command7);
  box->Text1->setText("12");
  // 300 becomes 255 on OK. The row, the shared hilightColor and the preview bar all take the
  // result.
  box->Text3->setText("300");
  click(box->Command1);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(row(2), (QStringList{"hilight_color", "=", "(12,0,255)"}));
  EXPECT_EQ(LoaderSetup::hilightColor, (LoaderSetup::ColorTexts{"12", "0", "255"}));
  EXPECT_EQ(model().barColor(), (Rgb{12, 0, 255}));

  // Cancel changes nothing; a removed row takes no colour.
  select(1);
  click(window->Command6);
  box->Text1->setText("99");
  // Command2 is Cancel.
  click(box->Command2);
  EXPECT_EQ(row(1), (QStringList{"bg_color", "=", "(0,0,0)"}));
  click(window->Command6);
  // Reopened for bg_color, which is then removed before OK: none of the four remaining rows takes
  // (0,0,0).
  click(window->Command7);
  click(box->Command1);
  EXPECT_EQ(window->Lvw->topLevelItemCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NE(row(i)[2], "(0,0,0)") << i;
}

TEST_F(LoaderConfigPageTest, ClickingAPreviewTitleEditsItAndTheEntry) {
  startWithDeviceCfg("Sleep@standby\r\nApple OS@ramimg\r\n");
  const TwipRect r = model().item(2).rect;
  // Twips are converted to pixels and nudged inside the label so the click lands on item 2.
  click(window->preview, QPoint(controls::toPixels(r.left) + 2, controls::toPixels(r.top) + 2));
  ASSERT_TRUE(window->preview->Text1->isVisible());
  EXPECT_EQ(window->preview->Text1->text(), "Apple OS");
  window->preview->Text1->selectAll();
  window->preview->Text1->insert("Rockbox");  // as typed
  // Each keystroke renames the matching list entry and the preview label at once.
  EXPECT_EQ(row(1), (QStringList{"Rockbox", "@", "ramimg"}));
  EXPECT_EQ(model().item(2).caption, "Rockbox");
  // A click near the top-left corner lands on the background, which ends editing.
  click(window->preview, QPoint(5, 5));
  EXPECT_FALSE(window->preview->Text1->isVisible());
}

TEST_F(LoaderConfigPageTest, CfgOnTheCommandLineOpensInTheEditorBeforeDetection) {
  folder.write("c/x/LOADER.CFG", "Sleep @ standby\r\n");
  // The cfg named on the command line, in upper case, is handled first by checkCommands and opens
  // on the editor tab with its rows, without any dialog.
  ASSERT_TRUE(start("\"C:\\x\\LOADER.CFG\""));
  EXPECT_EQ(window->trace().first(), "checkCommands");
  EXPECT_EQ(window->SSTab2->currentIndex(), 1);
  EXPECT_EQ(window->TabMenu->selectedCaption(), "Bootloader");
  EXPECT_EQ(row(0), (QStringList{"Sleep", "@", "standby"}));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LoaderConfigPageTest, MissingCfgOnTheCommandLineAnsweredNoKeepsTheDevicesFile) {
  folder.write("ipod/loader.cfg", "Sleep @ standby\r\n");
  // Answering No keeps the device's file: its rows are shown and its bytes stay unchanged.
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::No);
  ASSERT_TRUE(start("\"C:\\x\\gone.cfg\""));
  dialogs.verifyAllShown();
  EXPECT_EQ(row(0), (QStringList{"Sleep", "@", "standby"}));
  EXPECT_EQ(deviceBytes(), "Sleep @ standby\r\n");
}

TEST_F(LoaderConfigPageTest, BinAndOtherArgumentsAtStartUp) {
  // An unsupported argument only gets a message, and the window still opens.
  dialogs.expectMessage("This is not a supported command.");
  ASSERT_TRUE(start("\"C:\\x\\notes.txt\""));
  dialogs.verifyAllShown();
  EXPECT_TRUE(window->isVisible());

  dialogs.expectMessage("Would you like to contunue?", MsgAnswer::No);
  // A .bin asks before installing, and No skips installBin.
  ASSERT_TRUE(start("\"C:\\x\\a.bin\""));
  EXPECT_FALSE(window->trace().contains("installBin"));
  dialogs.expectMessage("Would you like to contunue?", MsgAnswer::Yes);
  dialogs.expectMessage("The loader image C:\\x\\a.bin does not exist");  // the installation's own check
  ASSERT_TRUE(start("\"C:\\x\\a.bin\""));
  // Yes runs installBin right after checkCommands.
  EXPECT_EQ(window->trace().mid(0, 2), (QStringList{"checkCommands", "installBin"}));
  dialogs.verifyAllShown();
}

}  // namespace
}  // namespace corvina::testing
