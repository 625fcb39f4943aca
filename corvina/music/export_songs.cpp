#include "export_songs.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include <memory>
#include <unordered_map>

#include "platform/file_system.h"
#include "platform/text_file.h"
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

// Tag texts are Windows-1252; names on the host are UTF-8.
std::string hostText(const std::string& singleByte) { return platform::fromWindows1252(singleByte); }

std::string artistFolder(const std::string& exportFolder, const SongRow& row) {
  return exportFolder + hostText(safeName(row.artist, "Unknown Artist"));
}

std::string albumFolder(const std::string& exportFolder, const SongRow& row) {
  return artistFolder(exportFolder, row) + "\\" + hostText(safeName(row.album, "Unknown Album"));
}

// Where a row goes: its folder (without a trailing backslash) and its name.
struct Target {
  std::string folder, name;
};

// The title as the whole name of a file: a title of forbidden characters
// only ("???") would leave ".mp3", a hidden file on the host.
std::string titleForName(const SongRow& row) {
  std::string title = withoutForbidden(row.title);
  return title.find_first_not_of(". ") == std::string::npos ? "Unknown Title" : title;
}

Target organisedTarget(const std::string& exportFolder, const SongRow& row) {
  return {albumFolder(exportFolder, row), hostText(titleForName(row)) + ".mp3"};
}

Target plainTarget(const std::string& exportFolder, const SongRow& row) {
  std::string folder = exportFolder;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return {folder, hostText(cleanFileName(row.track) + " " + withoutForbidden(row.title)) + ".mp3"};
}

// The folders one export writes into: each is listed once, and knows the
// names this export gave it.
class ExportFolders {
 public:
  // Copies `from` into the target folder under the target name, or, when
  // this export already wrote that name there, under "name (2).mp3",
  // "name (3).mp3", ... False when the copy failed.
  bool copy(const std::string& from, const Target& target) {
    platform::FolderNames& folder = folderOf(target.folder);
    try {
      folder.copyInto(from, freeName(folder, target.name), true);
    } catch (const platform::FileSystemError&) {
      return false;
    }
    return true;
  }

 private:
  platform::FolderNames& folderOf(const std::string& path) {
    if (path == lastPath_) return *last_;  // songs mostly come in folder order
    std::unique_ptr<platform::FolderNames>& folder = folders_[platform::foldCase(path)];
    if (!folder) folder = std::make_unique<platform::FolderNames>(path);
    lastPath_ = path;
    last_ = folder.get();
    return *folder;
  }

  static std::string freeName(const platform::FolderNames& folder, const std::string& name) {
    if (!folder.copiedHere(name)) return name;
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
      std::string numbered = stem + " (" + std::to_string(n) + ")" + extension;
      if (!folder.copiedHere(numbered)) return numbered;
    }
  }

  std::unordered_map<std::string, std::unique_ptr<platform::FolderNames>> folders_;  // by folded path
  std::string lastPath_;
  platform::FolderNames* last_ = nullptr;
};

// Makes the artist and album folders (keeping existing ones).
bool makeOrganisedFolders(const std::string& exportFolder, const SongRow& row) {
  try {
    for (const std::string& folder : {artistFolder(exportFolder, row), albumFolder(exportFolder, row)})
      if (!platform::folderExists(folder)) platform::createFolder(folder);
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
  Target target = organisedTarget(exportFolder, row);
  return target.folder + "\\" + target.name;
}

std::string plainName(const std::string& exportFolder, const SongRow& row) {
  Target target = plainTarget(exportFolder, row);
  return target.folder + "\\" + target.name;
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
  ExportFolders folders;
  auto copy = [&](const SongRow& row) {
    if (!organised) return folders.copy(row.path, plainTarget(exportFolder, row));
    return makeOrganisedFolders(exportFolder, row) && folders.copy(row.path, organisedTarget(exportFolder, row));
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
