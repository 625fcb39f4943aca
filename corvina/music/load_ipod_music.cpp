/*
 * Scans the iPod's music folders and fills the song list. loadiPodMusic counts folders from F00 up
 * and collects every file path in them. It reads each file's ID3 tag into a row, removes rows with
 * blank titles, and orders the rest with repeated stable ListSort calls. DoEvents between items
 * keeps the window responsive, and the progress bar follows the tag reading.
 */
#include "load_ipod_music.h"

#include <cstdio>

#include "music/list_sort.h"
#include "music/mdl_id3.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/file_system.h"

namespace corvina::music {
namespace {

// True for empty text as well as text made only of spaces.
bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

std::string musicFolder(const std::string& ipodDrive, int n) {
  char number[16];
  // %02d pads only below 10: 5 gives "F05", 123 gives "F123".
  std::snprintf(number, sizeof number, "%02d", n);
  return ipodDrive + "\\iPod_Control\\Music\\F" + number;
}

int countMusicFolders(const std::string& ipodDrive) {
  int n = 0;
  // Counting stops at the first gap. If F00 and F02 exist but F01 does not, the count is 1 and F02
  // is never scanned.
  while (platform::folderExists(musicFolder(ipodDrive, n))) {
    ++n;
    platform::DoEvents();
  }
  return n;
}

SongRow songRowOf(const std::string& path, const SongTag& tag) {
  SongRow row{tag.title, tag.artist, tag.album, tag.genre, path, tag.track};
  // "3" becomes "03" so that text sorting puts it before "12". Longer values such as "3/12" are
  // left unchanged.
  if (row.track.size() == 1) row.track = "0" + row.track;
  return row;
}

void loadiPodMusic(MusicWindow& window, const std::string& ipodDrive) {
  SongListControl& list = window.songList();
  setStatus(window, ": Loading iPod");
  list.clear();
  list.setEnabled(false);
  platform::Sleep(1500);

  setStatus(window, ": Gathering song on iPod...");
  const int folders = countMusicFolders(ipodDrive);
  if (folders == 0) {
    platform::dialogs().messageBox("No music folders could be found on your iPod!", platform::MsgButtons::OK,
                                   platform::MsgIcon::Exclamation, "No Music");
    setStatus(window, ": Idle - No songs could be found on iPod " + ipodDrive);
    return;
  }
  std::vector<std::string> paths;
  for (int n = 0; n < folders; ++n) {
    const std::string folder = musicFolder(ipodDrive, n);
    // A folder that cannot be listed is treated as empty.
    for (const std::string& name : platform::listFiles(folder, "").value_or(std::vector<std::string>{})) {
      paths.push_back(folder + "\\" + name);
      platform::DoEvents();
    }
  }

  platform::Sleep(2000);
  setStatus(window, ": Getting ID3 Tag info...");
  // The maximum is the last index, so setProgress(i) reaches it on the final file. With no files
  // it is -1.
  window.startProgress(static_cast<int>(paths.size()) - 1);
  SongTag tag;
  for (size_t i = 0; i < paths.size(); ++i) {
    // readID3 leaves the record unchanged when a file cannot be opened or has no tag. Without
    // clearing, the previous song's fields would carry into this row.
    clearTag(tag);
    readID3(paths[i], tag);
    list.addRow(songRowOf(paths[i], tag));
    platform::DoEvents();
    window.setProgress(static_cast<int>(i));
  }

  // Files without a title (no tag, or none with a title frame) are dropped.
  setStatus(window, ": Purging extra entries...");
  std::vector<int> untitled;
  for (int i = 0; i < list.rowCount(); ++i)
    if (isBlank(list.row(i).title)) untitled.push_back(i);
  // Removing from the highest index down keeps the indices still to be removed pointing at the
  // right rows.
  for (auto it = untitled.rbegin(); it != untitled.rend(); ++it) {
    list.removeRow(*it);
    platform::DoEvents();
  }

  // Stable sorts, the most significant last: artist, album, track.
  setStatus(window, ": Organizing Music");
  // Column 2 is artist, 3 album and 6 track. The final sort is by artist, and ties keep the album
  // order from the sort before it, whose ties keep the track order. The net order is artist,
  // album, track.
  for (int column : {3, 6, 2, 3, 2}) ListSort(list, column, kSortAscending);

  platform::Sleep(1000);
  list.setEnabled(true);
  list.setVisible(true);
  window.setGetInfoEnabled(true);
  window.hideProgress();
  setStatus(window, ": Idle");
  // The count is taken after purging, so untitled files are not included.
  window.setStatusPanel(2, std::to_string(list.rowCount()) + " Songs");
}

}  // namespace corvina::music
