// The music backup on the iPod page: the buttons, the list's header and rows,
// the popup menu and the information panel reach the music workflows.
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

#include "controls/status_bar.h"
#include "music/qt_music_page.h"
#include "music/song_info_panel.h"
#include "window/main_menu.h"
#include "testing/fake_media_player.h"
#include "testing/test_clock.h"
#include "ui_fixture.h"

namespace corvina::testing {
namespace {

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// An MP3 file with a v2.3 tag holding a title, an artist and a track.
std::string song(const std::string& title, const std::string& artist, const std::string& track) {
  std::string frames;
  for (auto [id, text] : {std::pair{"TIT2", title}, {"TPE1", artist}, {"TRCK", track}})
    frames += id + be32(uint32_t(text.size() + 1)) + std::string(3, '\0') + text;
  std::string audio{char(0xFF), char(0xFB), char(0x90), char(0x00)};
  audio.resize(417, '\0');
  return std::string("ID3\x03\0\0\0\0", 8) + char(frames.size() >> 7) + char(frames.size() & 0x7F) + frames + audio;
}

class MusicPageTest : public MainWindowFixture {};

TEST_F(MusicPageTest, LoadSortClickPlayInfoAndExport) {
  folder.write("ipod/iPod_Control/Music/F00/A.mp3", song("Zebra", "Band", "2"));
  folder.write("ipod/iPod_Control/Music/F00/B.mp3", song("Apple", "Band", "1"));
  ASSERT_TRUE(start());
  TestClock clock;
  FakeMediaPlayers players;
  QTreeWidget* list = window->listiPod;
  MainMenu* menu = window->mainMenu();

  window->Command9->click();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Apple");  // artist, then track 01 before 02
  EXPECT_EQ(list->topLevelItem(0)->text(5), "01");
  EXPECT_EQ(window->StatusBar1->panelText(2), "2 Songs");
  EXPECT_TRUE(menu->mnuGetInfo->isEnabled());

  emit list->header()->sectionClicked(4);  // Path: A.mp3 first
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Zebra");

  list->setCurrentItem(list->topLevelItem(0));
  emit list->itemClicked(list->topLevelItem(0), 0);
  EXPECT_TRUE(menu->mnuPlay->isEnabled());
  EXPECT_TRUE(menu->mnuCopytoComputer->isEnabled());
  menu->mnuPlay->trigger();
  EXPECT_EQ(players.log, (std::vector<std::string>{"render E:\\iPod_Control\\Music\\F00\\A.mp3", "run"}));
  EXPECT_EQ(window->StatusBar1->panelText(1), "Status: Playing Band - Zebra");
  emit list->itemClicked(list->topLevelItem(0), 0);  // Stop is enabled by a click while playing
  menu->mnuStop->trigger();
  EXPECT_EQ(window->StatusBar1->panelText(1), "Status: Idle");

  menu->mnuGetInfo->trigger();
  music::SongInfoPanel* panel = window->musicPage()->infoPanel();
  EXPECT_TRUE(panel->isVisibleTo(window->Frame2));
  EXPECT_EQ(panel->valueLabels[0]->text(), "Zebra");
  EXPECT_EQ(panel->pathBox->text(), "E:\\iPod_Control\\Music\\F00\\A.mp3");
  EXPECT_GE(list->y(), window->getInfo->y() + window->getInfo->height());  // the list moved below it
  // The panel spans the frame, even at the smallest window, where the list
  // still keeps its header and a few rows; "Close" gives the room back.
  window->resize(window->minimumSize());
  EXPECT_EQ(window->getInfo->width(), window->Frame2->width());
  EXPECT_LE(panel->closeButton->geometry().right(), window->getInfo->width());
  EXPECT_GE(list->height(), 120);
  EXPECT_GE(list->y(), window->getInfo->y() + window->getInfo->height());
  const int listHeightWithPanel = list->height();
  panel->closeButton->click();
  EXPECT_TRUE(window->getInfo->isHidden());
  EXPECT_GT(list->height(), listHeightWithPanel);
  menu->mnuGetInfo->trigger();  // and it opens again
  EXPECT_FALSE(window->getInfo->isHidden());

  folder.mkdir("c/Backup");
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Export Completed!");
  window->Command11->click();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "c/Backup/02 Zebra.mp3"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "c/Backup/01 Apple.mp3"));
  EXPECT_FALSE(window->cmdCancel->isVisibleTo(window->Frame2));
  dialogs.verifyAllShown();
}

}  // namespace
}  // namespace corvina::testing
