/*
 * Tests the song export. The name-cleaning helpers are tested on their own, then exportSongs runs
 * against a FakeMusicWindow. Temporary folders stand in for a removable iPod drive E: and a fixed
 * computer drive C:, and the folder and message dialogs are scripted. Each test queues the dialogs
 * it expects and checks that all were shown. File contents ("audio of " plus the title) show which
 * song was written under which name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "music/export_songs.h"
#include "music/tests/fake_music_window.h"
#include "music/tests/id3_bytes.h"
#include "platform/events.h"
#include "platform/short_names.h"
#include "program/app_state.h"
#include "testing/scripted_dialogs.h"

namespace corvina::music {
namespace {

namespace fs = std::filesystem;
using namespace test;

TEST(ExportNames, CleanedTracksAndTagTexts) {
  struct Case {
    std::string in, out;
  } tracks[] = {{"3/12", "03"}, {"12/15", "12"}, {"07", "07"}, {"/5", "5"}, {"1?", "1"}, {"", ""}, {"a:b*c", "abc"}};
  for (const Case& c : tracks) EXPECT_EQ(cleanFileName(c.in), c.out) << c.in;

  struct Name {
    std::string in, out;
  } names[] = {{"What's Going On?", "What's Going On"}, {"AC/DC", "ACDC"}, {"..", "Unknown"}, {".", "Unknown"},
               {"..\\..\\etc", "....etc"}, {"Mr. ", "Mr"}, {"", "Unknown"}, {"a\r\nb", "ab"}};
  for (const Name& n : names) EXPECT_EQ(safeName(n.in, "Unknown"), n.out) << n.in;

  SongRow row{"Song", "Band", "", "", "E:\\F00\\X.mp3", "3/12"};
  // Organised names are Artist\Album\Title.mp3, with "Unknown Album" for the empty album. Plain
  // names start with the cleaned track.
  EXPECT_EQ(organisedName("C:\\Backup\\", row), "C:\\Backup\\Band\\Unknown Album\\Song.mp3");
  EXPECT_EQ(plainName("C:\\Backup\\", row), "C:\\Backup\\03 Song.mp3");
  // A title with nothing left for a name never makes a hidden ".mp3"
  // (numbered plain names start with the track).
  for (const char* title : {"???", "", "..", ". "}) {
    row.title = title;
    EXPECT_EQ(organisedName("C:\\Backup\\", row), "C:\\Backup\\Band\\Unknown Album\\Unknown Title.mp3") << title;
  }
}

class Export : public ::testing::Test {
 protected:
  Export() {
    // Drive letters are mapped to the two temporary folders, so the Windows paths the export uses
    // land on disk here.
    platform::setDrives({{'E', ipod.path().string(), platform::DRIVE_REMOVABLE},
                         {'C', computer.path().string(), platform::DRIVE_FIXED}});
  }
  ~Export() override {
    // Removes the events handler and restores the drive list, so the next test starts from the
    // defaults.
    platform::setDoEventsHandler(nullptr);
    platform::reloadDrives();
  }
  // A song on the iPod whose file holds its own title.
  void addSong(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& track, const std::string& file) {
    ipod.write(file, "audio of " + title);
    // Row fields are title, artist, album, genre, path and track. The path is the song's Windows
    // path on drive E:.
    window.list.addRow({title, artist, album, "", "E:\\" + file, track});
  }
  bool exported(const std::string& relative, const std::string& title) {
    std::ifstream in(computer.path() / "Backup" / relative, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    return content == "audio of " + title;
  }
  size_t filesExported() {
    size_t n = 0;
    // Counts every file under the computer folder, so a file written outside Backup is counted
    // too.
    for (auto& entry : fs::recursive_directory_iterator(computer.path()))
      if (entry.is_regular_file()) ++n;
    return n;
  }
  testing::TempFolder ipod, computer;
  testing::ScriptedDialogs dialogs;
  FakeMusicWindow window;
};

TEST_F(Export, SelectedSongInBothModes) {
  addSong("Song", "Band", "", "3/12", "F00/A.mp3");
  computer.mkdir("Backup");
  // An empty mode copies only the selected row. The export runs twice, once in each naming mode,
  // into the same folder.
  window.list.selected = 0;

  window.organise = true;
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Export Completed!");
  exportSongs(window, "");
  EXPECT_TRUE(exported("Band/Unknown Album/Song.mp3", "Song"));

  window.organise = false;
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Export Completed!");
  exportSongs(window, "");
  EXPECT_TRUE(exported("03 Song.mp3", "Song"));
  // The last status before "Idle" names the file that was being saved.
  EXPECT_EQ(window.statusHistory[window.statusHistory.size() - 2], "Status: Saving Song.mp3");
  EXPECT_EQ(window.status, "Status: Idle - Save Complete!");
  EXPECT_FALSE(window.cancelVisible);
  EXPECT_EQ(dialogs.shown().back().title, "Save Completed");
  EXPECT_EQ(dialogs.shown().back().icon, platform::MsgIcon::Information);
  dialogs.verifyAllShown();
}

TEST_F(Export, AllSongsWithHostileNamesStayInTheFolder) {
  computer.mkdir("Backup");
  addSong("What's Going On?", "Marvin", "What's Going On", "1", "F00/A.mp3");
  // An artist of ".." and an album of "..\\.." have nothing usable left and take their fallbacks.
  addSong("Escape", "..", "..\\..", "2", "F00/B.mp3");
  addSong("Dots", ".", "Album.", "3/9", "F00/C.mp3");
  window.list.selected = 1;
  window.organise = true;
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Export Completed!");
  exportSongs(window, "ALL");
  EXPECT_TRUE(exported("Marvin/What's Going On/What's Going On.mp3", "What's Going On?"));
  EXPECT_TRUE(exported("Unknown Artist/Unknown Album/Escape.mp3", "Escape"));
  EXPECT_TRUE(exported("Unknown Artist/Album/Dots.mp3", "Dots"));
  EXPECT_EQ(filesExported(), 3u);  // nothing outside the export folder
  // Progress counts songs: the maximum and the final value are both the three rows, and the bar is
  // hidden at the end.
  EXPECT_EQ(window.progressMax, 3);
  EXPECT_EQ(window.progressValue, 3);
  EXPECT_FALSE(window.progressVisible);
  dialogs.verifyAllShown();
}

TEST_F(Export, FailedCopiesAreCounted) {
  computer.mkdir("Backup");
  addSong("Here", "A", "B", "1", "F00/A.mp3");
  // This row's file does not exist on the iPod, so its copy fails. The export still finishes and
  // reports the failure count with an exclamation icon.
  window.list.addRow({"Gone", "A", "B", "", "E:\\F00\\vanished.mp3", "2"});
  window.list.selected = 0;
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("1 song was not copied.");
  exportSongs(window, "ALL");
  // Plain naming with track "1" gives "1 Here.mp3"; without a slash, the track is not padded.
  EXPECT_TRUE(exported("1 Here.mp3", "Here"));
  EXPECT_EQ(dialogs.shown().back().icon, platform::MsgIcon::Exclamation);
  EXPECT_EQ(window.status, "Status: Idle - Save Complete!");
  dialogs.verifyAllShown();
}

TEST_F(Export, CancelStopsBeforeTheNextSong) {
  computer.mkdir("Backup");
  for (int i = 1; i <= 3; ++i) addSong("S" + std::to_string(i), "A", "B", std::to_string(i), "F00/" + std::to_string(i));
  window.list.selected = 0;
  // The user presses Cancel while the first song's messages run.
  platform::setDoEventsHandler([this] { window.setCancelEnabled(false); });
  dialogs.expectFolder("C:\\Backup");
  exportSongs(window, "ALL");
  EXPECT_EQ(filesExported(), 1u);
  // A cancelled export leaves the status, the Cancel button and the progress bar as they were
  // during the first song, and shows no completion message.
  EXPECT_EQ(window.status, "Status: Saving S1");
  EXPECT_TRUE(window.cancelVisible);
  EXPECT_TRUE(window.cancelEnabled());
  EXPECT_TRUE(window.progressVisible);
  dialogs.verifyAllShown();
}

// Songs whose names meet in one folder (as Windows compares names: without
// regard to case, and a short alias standing for its long name) are all kept.
TEST_F(Export, NamesMeetingInOneFolderAreNumbered) {
  computer.mkdir("Backup");
  struct Song {
    std::string title, artist, album, track;
  } songs[] = {{"Intro", "A", "First", "01"}, {"Intro", "B", "Second", "1/9"}, {"INTRO", "C", "Third", "01"},
               {"What?", "A", "First", "02"}, {"What", "A", "First", "02"},   {"Song", "A", "First", "03"},
               {"SONG", "A", "First", "03"},  {"???", "A", "First", "04"},    {"***", "A", "First", "04"}};
  // Each song gets its own file on the iPod, named by its index in the array.
  for (const Song& s : songs) addSong(s.title, s.artist, s.album, s.track, "F00/" + std::to_string(&s - songs));
  window.list.selected = 0;
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Export Completed!");
  exportSongs(window, "ALL");
  EXPECT_TRUE(exported("01 Intro.mp3", "Intro"));
  // A name that meets one already written gets " (2)", " (3)" and so on before the extension, and
  // keeps its own case.
  EXPECT_TRUE(exported("01 Intro (2).mp3", "Intro"));
  EXPECT_TRUE(exported("01 INTRO (3).mp3", "INTRO"));
  EXPECT_TRUE(exported("02 What.mp3", "What?"));
  EXPECT_TRUE(exported("02 What (2).mp3", "What"));
  EXPECT_TRUE(exported("03 Song.mp3", "Song"));
  EXPECT_TRUE(exported("03 SONG (2).mp3", "SONG"));
  EXPECT_TRUE(exported("04 .mp3", "???"));
  EXPECT_TRUE(exported("04  (2).mp3", "***"));
  EXPECT_EQ(filesExported(), std::size(songs));
  dialogs.verifyAllShown();

  // Organised, a title that is the short alias of a name written before
  // (in the same folder: "a" is "A") is not taken for that file.
  fs::remove_all(computer.path() / "Backup");
  computer.mkdir("Backup");
  window.organise = true;
  // Resets the list so that only the two new songs are exported.
  window.list = SongTable{};
  const std::string longName = "Song number one.mp3";
  addSong("Song number one", "A", "B", "1", "F01/a");
  // The second title is the first eight characters of the short alias of the first song's long
  // name. Artist "a" and album "b" put it in the same folder as "A" and "B".
  addSong(platform::shortAliases({longName}).at(longName).substr(0, 8), "a", "b", "2", "F01/b");
  window.list.selected = 0;
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Export Completed!");
  exportSongs(window, "ALL");
  // Two files exist, so the second song did not replace the first.
  EXPECT_EQ(filesExported(), 2u);
  dialogs.verifyAllShown();
}

// Tag texts are Windows-1252; on the host names and status texts are UTF-8.
TEST_F(Export, NonAsciiTagsAndSpanishTextsBecomeUtf8) {
  computer.mkdir("Backup");
  addSong("Caf\xE9", "Bj\xF6rk", "\xC1lbum", "1", "F00/A.mp3");
  addSong("CAF\xC9", "Bj\xF6rk", "\xC1lbum", "2", "F00/B.mp3");
  window.list.selected = 0;
  window.organise = true;
  // The language changes only the first word of the status text, and it is set back right after
  // the export.
  app().currentLanguage = "Espa\xC3\xB1ol";
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Export Completed!");
  exportSongs(window, "ALL");
  app().currentLanguage = "English";
  // The expected paths are the UTF-8 forms of the Windows-1252 tag texts.
  EXPECT_TRUE(exported("Bj\xC3\xB6rk/\xC3\x81lbum/Caf\xC3\xA9.mp3", "Caf\xE9"));
  // "CAFÉ" and "Café" are one name to Windows.
  EXPECT_TRUE(exported("Bj\xC3\xB6rk/\xC3\x81lbum/CAF\xC3\x89 (2).mp3", "CAF\xC9"));
  EXPECT_EQ(window.statusHistory[window.statusHistory.size() - 2], "Posici\xC3\xB3n: Saving CAF\xC3\x89");
  dialogs.verifyAllShown();
}

TEST_F(Export, MissingFolderOrSelection) {
  addSong("Song", "Band", "", "1", "F00/A.mp3");
  // An empty folder from the dialog stops the export with the "No Export Path" message.
  dialogs.expectFolder("");
  dialogs.expectMessage("Please choose an export path!");
  exportSongs(window, "");
  EXPECT_EQ(dialogs.shown().back().title, "No Export Path");

  // "Copy All" too asks for a selected row.
  dialogs.expectFolder("C:\\Backup");
  dialogs.expectMessage("Please select the songs you want to export!");
  // With no row selected, "ALL" also stops with a message and copies nothing.
  exportSongs(window, "ALL");
  EXPECT_EQ(dialogs.shown().back().title, "No songs to export!");
  EXPECT_EQ(filesExported(), 0u);
  dialogs.verifyAllShown();
}

}  // namespace
}  // namespace corvina::music
