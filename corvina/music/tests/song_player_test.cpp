/*
 * Tests SongPlayer against fake media players and the fake window. A row click stores the song
 * path and sets the buttons, play runs a player and shows "Playing artist - title", and stop ends
 * it. A failure at render time, or one reported later, shows "Cannot play". The SongInfo test
 * reads a built MP3 into labelled lines for the info panel.
 */
#include <gtest/gtest.h>

#include "music/song_info.h"
#include "music/song_player.h"
#include "music/tests/fake_music_window.h"
#include "music/tests/id3_bytes.h"
#include "testing/fake_media_player.h"

namespace corvina::music {
namespace {

using namespace test;

class Playback : public ::testing::Test {
 protected:
  Playback() {
    window.list.addRow({"Song", "Band", "", "", "E:\\F00\\A.mp3", "01"});
    window.list.addRow({"Other", "Act", "", "", "E:\\F00\\B.mp3", "02"});
  }
  // Sets the selection before calling rowClicked, as a real click would.
  void click(int row) {
    window.list.selected = row;
    player.rowClicked(window, row);
  }
  FakeMusicWindow window;
  testing::FakeMediaPlayers players;
  SongPlayer player;
};

TEST_F(Playback, RowClicksPlayAndStop) {
  click(0);
  EXPECT_TRUE(window.copySelected);
  EXPECT_TRUE(window.play);
  EXPECT_FALSE(window.stop);
  EXPECT_EQ(player.selectedSongPath(), "E:\\F00\\A.mp3");

  player.play(window);
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(window.status, "Status: Playing Band - Song");

  // A click while playing enables Stop and leaves Play as it was.
  window.play = false;
  click(1);
  EXPECT_TRUE(window.stop);
  EXPECT_FALSE(window.play);
  EXPECT_EQ(player.selectedSongPath(), "E:\\F00\\B.mp3");

  // Play again: the first player is released before the second renders.
  player.play(window);
  player.stop(window);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(window.status, "Status: Idle");
  // The log shows each player's calls in order: render, then run, then release or stop.
  EXPECT_EQ(players.log, (std::vector<std::string>{"render E:\\F00\\A.mp3", "run", "release",
                                                    "render E:\\F00\\B.mp3", "run", "stop"}));
}

TEST_F(Playback, UnplayableFilesAndStopWithoutPlayer) {
  player.stop(window);  // nothing was ever played
  EXPECT_EQ(window.status, "Status: Idle");

  // Rendering this path fails, so play never starts and the status names the song it could not
  // play.
  players.unplayable = {"E:\\F00\\A.mp3"};
  click(0);
  player.play(window);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(window.status, "Status: Cannot play Band - Song");

  // A failure the player reports once it runs.
  click(1);
  player.play(window);
  ASSERT_NE(players.current(), nullptr);
  // An error raised by a running player ends playback and sets the same status text.
  players.current()->onError("format not supported");
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(window.status, "Status: Cannot play Act - Other");
}

TEST(SongInfo, PanelTexts) {
  DriveFolder drive;
  std::string file = tag(3, frame3("TIT2", latin1("Song")) + frame3("TRCK", latin1("3")) +
                                frame3("COMM", std::string("\0eng\0Nice", 9)));
  std::string frame = mpegFrame(0xFB, 0x90, 0x08);
  file += frame;
  // The file is padded to 2960000 bytes. At 128 kbit/s, which is 16000 bytes per second, that is
  // 185 s, shown as 3:05.
  file.resize(file.size() - frame.size() + 2960000, '\0');  // 185 s of audio at 128 kbit/s
  SongInfoLines lines = readSongInfo(drive.file("s.mp3", file));
  SongInfoLines expected = {{"Title:", "Song"},           {"Artist:", ""},        {"Album:", ""},
                            {"Track #:", "3"},            {"Length:", "3:05"},    {"Copyrighted:", "Yes"},
                            {"Bitrate:", "128 kbps/sec, CBR"}, {"Genre:", ""},    {"Year:", ""},
                            {"Path on iPod:", "E:\\s.mp3"}, {"Comments:", "Nice"}};
  EXPECT_EQ(lines, expected);

  // A missing file still yields every line, with zero length, "No" and a 0 kbps bitrate.
  SongInfoLines missing = readSongInfo("E:\\gone.mp3");
  EXPECT_EQ(missing[4].second, "0:00");
  EXPECT_EQ(missing[5].second, "No");
  EXPECT_EQ(missing[6].second, "0 kbps/sec, CBR");
}

}  // namespace
}  // namespace corvina::music
