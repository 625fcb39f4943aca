/*
 * Tests loadiPodMusic, which scans the Fnn folders under iPod_Control\Music on drive E:, reads
 * each file's ID3 tag, fills the fake window's song list, and sorts it. The tests also check the
 * status texts, song count, progress, the pauses recorded by the test clock, and the dialog shown
 * when no folder exists. mp3() builds a v2.3 tag holding only the fields given, followed by one
 * MPEG frame.
 */
#include <gtest/gtest.h>

#include "music/load_ipod_music.h"
#include "music/mdl_id3.h"
#include "music/tests/fake_music_window.h"
#include "music/tests/id3_bytes.h"
#include "platform/events.h"
#include "testing/scripted_dialogs.h"
#include "testing/test_clock.h"

namespace corvina::music {
namespace {

using namespace test;

// Empty arguments add no frame, so the song lacks those fields.
std::string mp3(const std::string& title, const std::string& artist = "", const std::string& album = "",
                const std::string& track = "") {
  std::string frames = frame3("TIT2", latin1(title));
  if (!artist.empty()) frames += frame3("TPE1", latin1(artist));
  if (!album.empty()) frames += frame3("TALB", latin1(album));
  if (!track.empty()) frames += frame3("TRCK", latin1(track));
  return tag(3, frames) + mpegFrame(0xFB, 0x90, 0);
}

class Scan : public ::testing::Test {
 protected:
  void put(const std::string& relative, const std::string& content) {
    drive.folder.write("iPod_Control/Music/" + relative, content);
  }
  // Collects row.byKey(key) in list order; the tests read titles with key 0, genres with key 3 and
  // tracks with key 5.
  std::vector<std::string> column(int key) {
    std::vector<std::string> out;
    for (const SongRow& row : window.list.rows) out.push_back(row.byKey(key));
    return out;
  }
  DriveFolder drive;
  testing::TestClock clock;
  testing::ScriptedDialogs dialogs;
  FakeMusicWindow window;
};

// A file without ID3 and one with a blank title are left out. The scan stops at the first missing
// Fnn folder. Rows are ordered by artist, then album, then track, so "Act" comes first and
// Band/First lists track 3 before 12/15.
TEST_F(Scan, ListsTitledSongsOrderedByArtistAlbumAndTrack) {
  put("F00/B.mp3", mp3("Intro", "Band", "Second", "1"));
  put("F00/A.m4a", "....ftypM4A not an ID3 file");
  put("F00/C.mp3", mp3("   "));  // a blank title counts as none
  put("F01/D.mp3", mp3("Closer", "Band", "First", "12/15"));
  put("F01/E.mp3", mp3("Opener", "Band", "First", "3"));
  put("F01/F.mp3", mp3("Other", "Act", "Only", "2"));
  put("F01/G.mp3", mp3("Middle", "Band", "Second", "5"));
  put("F03/H.mp3", mp3("Beyond the gap"));  // F02 is missing: F03 is never read
  drive.folder.mkdir("iPod_Control/Music/F04");

  // This stale row must be gone afterwards, so the scan clears the list first.
  window.list.addRow({"stale", "", "", "", "", ""});
  loadiPodMusic(window, "E:");

  EXPECT_EQ(column(0), (std::vector<std::string>{"Other", "Opener", "Closer", "Intro", "Middle"}));
  // Single-digit tracks come back padded to two digits, while "12/15" stays as written.
  EXPECT_EQ(column(5), (std::vector<std::string>{"02", "03", "12/15", "01", "05"}));
  EXPECT_EQ(window.list.rows[0].path, "E:\\iPod_Control\\Music\\F01\\F.mp3");
  EXPECT_EQ(window.list.rows[1].artist, "Band");
  EXPECT_EQ(window.list.rows[1].album, "First");

  EXPECT_EQ(window.statusHistory,
            (std::vector<std::string>{"Status: Loading iPod", "Status: Gathering song on iPod...",
                                      "Status: Getting ID3 Tag info...", "Status: Purging extra entries...",
                                      "Status: Organizing Music", "Status: Idle"}));
  EXPECT_EQ(window.songCount, "5 Songs");
  // The scan's three pauses are recorded by the test clock in this order.
  EXPECT_EQ(clock.sleeps(), (std::vector<unsigned long>{1500, 2000, 1000}));
  EXPECT_EQ(window.progressMax, 6);  // index of the last of the 7 files gathered
  EXPECT_EQ(window.progressValue, 6);
  EXPECT_FALSE(window.progressVisible);
  EXPECT_TRUE(window.list.enabled);
  EXPECT_TRUE(window.getInfo);
  EXPECT_EQ(window.list.sortKey, 1);
}

// With F00 missing the folder count is 0, so one exclamation dialog appears and the list and Get
// Info stay disabled.
TEST_F(Scan, NoMusicFolders) {
  put("F01/A.mp3", mp3("Lonely"));
  dialogs.expectMessage("No music folders could be found on your iPod!");
  loadiPodMusic(window, "E:");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, "No Music");
  EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::Exclamation);
  EXPECT_EQ(window.status, "Status: Idle - No songs could be found on iPod E:");
  EXPECT_TRUE(window.list.rows.empty());
  EXPECT_FALSE(window.list.enabled);
  EXPECT_FALSE(window.getInfo);
}

// The file with a size-0 tag and the bare "ID3" file have no title and are dropped. The huge genre
// number gives an empty genre, and ")1(" stays as text.
TEST_F(Scan, FaultyTagsDoNotEndTheScan) {
  // Sizes that do not fit, a tag of size 0, a huge genre number, ")" before "(".
  put("F00/1.mp3", tag(3, frame3("TIT2", latin1("Kept")) + "TALB" + std::string("\x80\0\0\0\0\0", 6) + "x"));
  put("F00/2.mp3", tag(4, "", 0, 0));
  put("F00/3.mp3", tag(3, frame3("TIT2", latin1("Huge")) + frame3("TCON", latin1("(99999999999)"))));
  put("F00/4.mp3", tag(3, frame3("TIT2", latin1("Odd")) + frame3("TCON", latin1(")1("))));
  put("F00/5.mp3", std::string("ID3"));
  loadiPodMusic(window, "E:");
  EXPECT_EQ(column(0), (std::vector<std::string>{"Kept", "Huge", "Odd"}));
  EXPECT_EQ(column(3), (std::vector<std::string>{"", "", ")1("}));
}

// The index is padded to two digits, and the folder count matches names without regard to case.
TEST_F(Scan, MusicFolderNames) {
  EXPECT_EQ(musicFolder("E:", 0), "E:\\iPod_Control\\Music\\F00");
  EXPECT_EQ(musicFolder("E:", 9), "E:\\iPod_Control\\Music\\F09");
  EXPECT_EQ(musicFolder("E:", 10), "E:\\iPod_Control\\Music\\F10");
  drive.folder.mkdir("ipod_control/music/f00");  // names compare without case
  drive.folder.mkdir("ipod_control/music/F01");
  EXPECT_EQ(countMusicFolders("E:"), 2);
}

}  // namespace
}  // namespace corvina::music
