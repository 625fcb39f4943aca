/*
 * File and folder helpers built on the platform layer: a list type that stays unset until its
 * first entry, existence checks, a filtered folder listing, base-name and short-path lookups, and
 * a folder picker that normalises the trailing backslash. GetFolderFiles builds its result through
 * push, so callers test for "no matches" with AryIsEmpty.
 */
#include "file_helpers.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/file_system.h"
#include "platform/short_names.h"

namespace corvina {

// The vector is created only on the first push, so a list that is never pushed to stays nullopt,
// which is what AryIsEmpty tests.
void push(ListValue& list, const std::string& value) {
  if (!list) list.emplace();
  list->push_back(value);
}

bool AryIsEmpty(const ListValue& list) { return !list.has_value(); }

bool FolderExists(const std::string& path) { return !path.empty() && platform::pathExists(path); }

bool FileExists(const std::string& path) { return platform::fileExists(path); }

ListValue GetFolderFiles(const std::string& folder, const std::string& extension, bool fullPath) {
  ListValue files;
  if (!FolderExists(folder)) return files;
  std::string base = folder;
  if (base.empty() || base.back() != '\\') base += '\\';
  std::string ext = extension;
  // "*.bin", ".bin" and "bin" all end up as ".bin", and a lone "*" becomes ".".
  if (!ext.empty() && ext[0] == '*') ext.erase(0, 1);
  if (ext.empty() || ext[0] != '.') ext.insert(ext.begin(), '.');
  auto names = platform::listFiles(base, ext);
  if (!names) return files;
  for (const std::string& name : *names) {
    push(files, fullPath ? base + name : name);
    platform::DoEvents();
  }
  return files;
}

std::string GetBaseName(const std::string& path) {
  size_t slash = path.rfind('\\');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = last.rfind('.');
  // Only the last dot of the last component counts: "C:\a.b\noext" keeps "noext", and
  // "loader2.3.bin" gives "loader2.3".
  return dot == std::string::npos ? last : last.substr(0, dot);
}

void DeleteIfExists(const std::string& path) {
  if (platform::fileExists(path)) platform::deleteFile(path);
}

std::string GetShortPath(const std::string& path) {
  // An unknown path has no short form; Windows' buffer holds 1024 characters.
  std::string shortPath = platform::shortPathOf(path);
  return shortPath.size() < 1024 ? shortPath : std::string();
}

std::string BrowseForFolder(const std::string& title, platform::WindowHandle) {
  std::string chosen = platform::dialogs().chooseFolder(title).value_or("");
  auto nul = chosen.find('\0');
  if (nul != std::string::npos) chosen.resize(nul);
  chosen += '\\';
  // Picking "C:\" gives "C:\\" after the append, which is cut back to "C:\". A cancel gives "\",
  // which is returned as empty.
  if (chosen.size() >= 2 && chosen.compare(chosen.size() - 2, 2, "\\\\") == 0) chosen.pop_back();
  if (chosen == "\\") return {};
  return chosen;
}

}  // namespace corvina
