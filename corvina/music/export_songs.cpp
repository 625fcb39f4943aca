#include "export_songs.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/file_system.h"
#include "program/file_helpers.h"

namespace corvina::music {
namespace {

constexpr const char* kForbidden = "?/\\:*\"<>|";

std::string withoutForbidden(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && std::string_view(kForbidden).find(c) == std::string_view::npos)
      out += c;
  return out;
}

std::string artistFolder(const std::string& exportFolder, const SongRow& row) {
  return exportFolder + safeName(row.artist, "Unknown Artist");
}

std::string albumFolder(const std::string& exportFolder, const SongRow& row) {
  return artistFolder(exportFolder, row) + "\\" + safeName(row.album, "Unknown Album");
}

// Makes the artist and album folders (keeping existing ones) and copies the
// song over any file of the same name. False when the copy failed.
bool copyOrganised(const std::string& exportFolder, const SongRow& row) {
  try {
    for (const std::string& folder : {artistFolder(exportFolder, row), albumFolder(exportFolder, row)})
      if (!platform::folderExists(folder)) platform::createFolder(folder);
    platform::copyFile(row.path, organisedName(exportFolder, row), true);
    return true;
  } catch (const platform::FileSystemError&) {
    return false;
  }
}

bool copyPlain(const std::string& exportFolder, const SongRow& row) {
  try {
    platform::copyFile(row.path, plainName(exportFolder, row), true);
    return true;
  } catch (const platform::FileSystemError&) {
    return false;
  }
}

}  // namespace

std::string cleanFileName(const std::string& track) {
  std::string text = track;
  size_t slash = text.find('/');
  if (slash != std::string::npos && slash > 0) {
    text.resize(slash);
    if (text.size() == 1) text.insert(0, "0");
  }
  std::string out;
  for (char c : text)
    if (std::string_view(kForbidden).find(c) == std::string_view::npos) out += c;
  return out;
}

std::string safeName(const std::string& text, const std::string& fallback) {
  std::string name = withoutForbidden(text);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name.empty() ? fallback : name;
}

std::string organisedName(const std::string& exportFolder, const SongRow& row) {
  return albumFolder(exportFolder, row) + "\\" + withoutForbidden(row.title) + ".mp3";
}

std::string plainName(const std::string& exportFolder, const SongRow& row) {
  return exportFolder + cleanFileName(row.track) + " " + withoutForbidden(row.title) + ".mp3";
}

void exportSongs(MusicWindow& window, const std::string& mode) {
  SongListControl& list = window.songList();
  const std::string exportFolder = BrowseForFolder("Browse Music Export Folder", nullptr);
  window.setCancelVisible(true);
  if (exportFolder.empty()) {
    platform::dialogs().messageBox("Please choose an export path!", platform::MsgButtons::OK,
                                   platform::MsgIcon::Exclamation, "No Export Path");
    return;
  }
  const int selected = list.selectedRow();
  if (selected < 0) {
    platform::dialogs().messageBox("Please select the songs you want to export!", platform::MsgButtons::OK,
                                   platform::MsgIcon::Exclamation, "No songs to export!");
    return;
  }
  setStatus(window, ": Saving Music...");
  const bool organised = window.organiseIntoFolders();
  auto copy = [&](const SongRow& row) {
    return organised ? copyOrganised(exportFolder, row) : copyPlain(exportFolder, row);
  };

  int failed = 0;
  if (mode == "ALL") {
    const int rows = list.rowCount();
    window.startProgress(rows);
    for (int i = 0; i < rows; ++i) {
      if (!window.cancelEnabled()) {
        // Cancelled: the button is enabled again; no completion message.
        window.setCancelEnabled(true);
        return;
      }
      const SongRow row = list.row(i);
      if (!copy(row)) ++failed;
      setStatus(window, ": Saving " + row.title);
      window.setProgress(window.progress() + 1);
      platform::DoEvents();
    }
  } else {
    const SongRow row = list.row(selected);
    if (!organised) setStatus(window, ": Saving " + row.title + ".mp3");
    if (!copy(row)) ++failed;
  }

  window.setCancelVisible(false);
  // A song that could not be copied is not reported as saved.
  std::string text = "Export Completed!";
  if (failed > 0)
    text += "\r\n" + std::to_string(failed) + (failed == 1 ? " song was" : " songs were") + " not copied.";
  platform::dialogs().messageBox(text, platform::MsgButtons::OK,
                                 failed > 0 ? platform::MsgIcon::Exclamation : platform::MsgIcon::Information,
                                 "Save Completed");
  setStatus(window, ": Idle - Save Complete!");
  window.hideProgress();
}

}  // namespace corvina::music
