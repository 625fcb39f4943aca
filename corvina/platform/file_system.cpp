/*
 * Maps Windows paths onto host paths and runs file operations on them with Windows' rules. Each
 * name after the drive is matched in the host folder exactly, then without case, then as a short
 * alias. Names the host lacks are kept as written. The operations check their preconditions in a
 * fixed order and consult the injected faults before touching the disk. Failures are thrown as
 * FileSystemError carrying Windows' message. FolderNames lists one target folder once, keyed by
 * folded name, so that many copies into it need no new listing.
 */
#include "file_system.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "drives.h"
#include "file_faults.h"
#include "short_names.h"

namespace fs = std::filesystem;

namespace corvina::platform {
namespace {

bool equalsNoCase(const std::string& a, const std::string& b) {
  // Comparing sizes first is sound because foldCase never changes a string's byte length.
  return a.size() == b.size() && foldCase(a) == foldCase(b);
}

bool endsWithNoCase(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The names after the drive, split at either separator.
std::vector<std::string> namesOf(const std::string& windowsPath) {
  std::vector<std::string> names;
  std::string current;
  // Starting at index 2 skips the drive, such as "C:". Doubled or trailing separators add no empty
  // names: "C:\a\\b\" gives {"a", "b"}.
  for (size_t i = 2; i < windowsPath.size(); ++i) {
    char c = windowsPath[i];
    if (c == '\\' || c == '/') {
      if (!current.empty()) names.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) names.push_back(current);
  return names;
}

bool validName(const std::string& name) {
  // Only bytes below 32 and the listed characters are refused, so the bytes of UTF-8 letters pass.
  // Separators never reach here, because namesOf already split on them.
  for (unsigned char c : name)
    if (c < 32 || std::string(":*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return false;
  return true;
}

// The host's name in the folder that Windows would take for `name`: the
// name itself, else one equal but for case, else the long name whose short
// alias it is. Empty when there is none (or the folder is missing).
std::string matchName(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // The exact name is tried first, so the common case never lists the folder.
  if (fs::exists(folder / name, ec)) return name;
  if (!fs::is_directory(folder, ec)) return {};
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string entryName = entry.path().filename().string();
    if (equalsNoCase(entryName, name)) return entryName;
    entries.push_back(entryName);
  }
  // Aliases are looked for only when the name holds '~', and only after no entry matched without
  // case.
  if (name.find('~') == std::string::npos) return {};
  for (const auto& [longName, alias] : shortAliases(entries))
    if (equalsNoCase(alias, name)) return longName;
  return {};
}

// The copy of copyFile once both paths are host paths.
void copyHostFile(const fs::path& source, const fs::path& target, bool overwrite) {
  std::error_code ec;
  // The checks follow a fixed order: a missing source, then a missing target folder, then a target
  // that is a folder, then an existing target without overwrite. The injected fault comes only
  // after these, so nothing has been written when any of them throws.
  if (!fs::is_regular_file(source, ec)) throw FileSystemError("File not found");
  if (!fs::is_directory(target.parent_path(), ec)) throw FileSystemError("Path not found");
  if (fs::is_directory(target, ec)) throw FileSystemError("Permission denied");
  if (!overwrite && fs::exists(target, ec)) throw FileSystemError("File already exists");
  if (fileStepFails(FileStep::Copy)) throw FileSystemError("Permission denied");
  // Overwriting is always allowed here, because the no-overwrite case has already been refused
  // above.
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) throw FileSystemError("Permission denied");
}

fs::path requireHost(const std::string& windowsPath) {
  // An empty host path has two causes, told apart here. A forbidden name gives Windows' "Bad file
  // name or number", and an unmapped drive gives "Path not found".
  std::string host = resolveHostPath(windowsPath);
  if (host.empty()) {
    if (!hasValidNames(windowsPath))
      throw FileSystemError("Bad file name or number");  // Windows refuses such a name
    throw FileSystemError("Path not found");
  }
  return host;
}

}  // namespace

bool hasValidNames(const std::string& windowsPath) {
  // The path must begin with a drive and colon: "abc" and "C:\a?b" both give false.
  if (windowsPath.size() < 2 || windowsPath[1] != ':') return false;
  for (const std::string& name : namesOf(windowsPath))
    if (!validName(name)) return false;
  return true;
}

std::string resolveHostPath(const std::string& windowsPath) {
  if (!hasValidNames(windowsPath)) return {};
  std::string root = toHostPath(windowsPath.substr(0, 2));
  if (root.empty()) return {};
  return resolveNames(root, namesOf(windowsPath), true);
}

std::string resolveChosenHostPath(const std::string& windowsPath) {
  if (hasValidNames(windowsPath)) return resolveHostPath(windowsPath);
  // When the names are not all allowed, the name check is skipped, but the path still needs at
  // least two characters and a mapped drive.
  std::string root = windowsPath.size() >= 2 ? toHostPath(windowsPath.substr(0, 2)) : std::string();
  if (root.empty()) return {};
  return resolveNames(root, namesOf(windowsPath), true);
}

std::string resolveNames(const std::string& hostBase, const std::vector<std::string>& names, bool stayInBase) {
  fs::path base = hostBase;
  std::vector<std::string> resolved;
  // The current folder is rebuilt from base plus the names resolved so far, so a ".." that pops a
  // name affects the next lookup. Under base /m, the names {"A", "..", "b"} look b up in /m
  // itself.
  auto current = [&] {
    fs::path path = base;
    for (const std::string& name : resolved) path /= name;
    return path;
  };
  for (const std::string& name : names) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!resolved.empty())
        resolved.pop_back();
      else if (!stayInBase)
        base = base.parent_path();
      continue;
    }
    std::string match = matchName(current(), name);
    // A name with no match is kept as written, so a path whose tail does not exist yet still
    // yields a host path for creating it.
    resolved.push_back(match.empty() ? name : match);
  }
  return current().string();
}

bool fileExists(const std::string& windowsPath) {
  std::string host = resolveHostPath(windowsPath);
  std::error_code ec;
  // A path that does not resolve counts as missing. The error codes keep any filesystem error from
  // throwing out of these queries.
  return !host.empty() && fs::exists(host, ec) && !fs::is_directory(host, ec);
}

bool folderExists(const std::string& windowsPath) {
  std::string host = resolveHostPath(windowsPath);
  std::error_code ec;
  return !host.empty() && fs::is_directory(host, ec);
}

bool pathExists(const std::string& windowsPath) {
  std::string host = resolveHostPath(windowsPath);
  std::error_code ec;
  return !host.empty() && fs::exists(host, ec);
}

long long fileLength(const std::string& windowsPath) {
  std::string host = resolveHostPath(windowsPath);
  std::error_code ec;
  // The result is -1 for a missing path, a folder, or a size that could not be read.
  if (host.empty() || !fs::is_regular_file(host, ec)) return -1;
  auto size = fs::file_size(host, ec);
  return ec ? -1 : static_cast<long long>(size);
}

std::optional<std::vector<std::string>> listFiles(const std::string& windowsFolder, const std::string& suffix) {
  if (!folderExists(windowsFolder)) return std::nullopt;
  std::vector<std::string> names;
  std::error_code ec;
  // The folder is resolved again here, because folderExists only tells whether it exists. An empty
  // suffix matches every name, since endsWithNoCase then compares two empty strings.
  for (const auto& entry : fs::directory_iterator(resolveHostPath(windowsFolder), ec)) {
    if (entry.is_directory(ec)) continue;
    std::string name = entry.path().filename().string();
    if (endsWithNoCase(name, suffix)) names.push_back(name);
  }
  // NTFS returns names in case-blind order; keep that order here too.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  });
  return names;
}

void copyFile(const std::string& from, const std::string& to, bool overwrite) {
  // The source is resolved first, so a bad source name is reported before any problem with the
  // target.
  fs::path source = requireHost(from);
  copyHostFile(source, requireHost(to), overwrite);
}

std::string foldCase(const std::string& name) {
  std::string folded = name;
  for (size_t i = 0; i < folded.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(folded[i]);
    // ASCII capitals become small by adding 32. For the two-byte letters named in the comments
    // below, only the bytes of that one letter are rewritten, so the length stays the same. An
    // unmatched lead byte lets the loop go on to the next byte as usual.
    if (c >= 'A' && c <= 'Z') {
      folded[i] = char(c + 32);
    } else if (i + 1 < folded.size()) {
      unsigned char next = static_cast<unsigned char>(folded[i + 1]);
      if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
        folded[++i] = char(next + 0x20);  // À ... Þ (not ×)
      } else if (c == 0xC5 && (next == 0x92 || next == 0xA0 || next == 0xBD)) {
        folded[++i] = char(next + 1);  // Œ Š Ž
      } else if (c == 0xC5 && next == 0xB8) {
        folded[i] = char(0xC3);  // Ÿ -> ÿ
        folded[++i] = char(0xBF);
      }
    }
  }
  return folded;
}

FolderNames::FolderNames(const std::string& windowsFolder) : windowsFolder_(windowsFolder) {
  // A missing folder leaves hostFolder_ empty, which sends every copyInto through copyFile.
  if (!folderExists(windowsFolder)) return;
  hostFolder_ = resolveHostPath(windowsFolder);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(hostFolder_, ec)) {
    std::string name = entry.path().filename().string();
    // emplace keeps the first entry when two host names fold alike.
    entries_.emplace(foldCase(name), Entry{name, entry.is_directory(ec)});
  }
}

// The source's host path in the last source folder, under the name as
// written; empty when it cannot lie there. Songs come from a few folders,
// which are not resolved again for every file.
std::string FolderNames::hostSource(const std::string& from) {
  const size_t slash = from.find_last_of("\\/");
  // A path whose last separator comes before index 2 has no folder part, as in "\x".
  if (slash == std::string::npos || slash < 2) return {};
  // The cached folder is reused when the text before the last separator is identical byte for
  // byte. "D:\Music\a.mp3" followed by "D:\Music\b.mp3" resolves the folder once.
  if (sourceFolder_.size() != slash || from.compare(0, slash, sourceFolder_) != 0) {
    sourceFolder_ = from.substr(0, slash);
    hostSourceFolder_ = resolveHostPath(sourceFolder_);
  }
  const std::string name = from.substr(slash + 1);
  // An empty result makes copyInto resolve the source the ordinary way.
  if (hostSourceFolder_.empty() || name.find('~') != std::string::npos || name == "." || name == ".." ||
      !validName(name))
    return {};
  return hostSourceFolder_ + "/" + name;
}

void FolderNames::copyInto(const std::string& from, const std::string& name, bool overwrite) {
  // Only a plain new or listed name is placed here; anything else (a path,
  // "." or "..", a possible alias, a name Windows refuses) goes the ordinary way.
  const bool plainName =
      name.find_first_of("~\\/") == std::string::npos && name != "." && name != ".." && validName(name);
  if (hostFolder_.empty() || !plainName) {
    copyFile(from, windowsFolder_ + "\\" + name, overwrite);
    // copyFile throws on failure before this line, so only a finished copy is recorded.
    entries_[foldCase(name)] = Entry{name, false, true};
    return;
  }
  std::string folded = foldCase(name);
  auto entry = entries_.find(folded);
  const bool added = entry == entries_.end();
  // A new name is entered before the copy so that its hostName is the name as written. fail
  // removes it again, so a failed copy leaves no entry behind.
  if (added) entry = entries_.emplace(std::move(folded), Entry{name}).first;
  // The folder was listed, so only the copy itself is left to fail.
  auto fail = [&](const char* error) {
    if (added) entries_.erase(entry);
    throw FileSystemError(error);
  };
  if (entry->second.folder) fail("Permission denied");
  if (!overwrite && !added) fail("File already exists");
  if (fileStepFails(FileStep::Copy)) fail("Permission denied");
  // An existing entry is written under the host's own spelling, so overwriting "SONG.MP3" through
  // the name "song.mp3" keeps the spelling "SONG.MP3".
  const fs::path target = fs::path(hostFolder_) / entry->second.hostName;
  std::error_code ec;
  fs::path source = hostSource(from);
  if (!source.empty()) fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (source.empty() || ec) {
    // Not under that name in that folder: found the way Windows finds it.
    std::string resolved = resolveHostPath(from);
    if (resolved.empty() || !fs::is_regular_file(resolved, ec)) fail("File not found");
    ec.clear();
    fs::copy_file(resolved, target, fs::copy_options::overwrite_existing, ec);
    if (ec) fail("Permission denied");
  }
  entry->second.copied = true;
}

bool FolderNames::copiedHere(const std::string& name) const {
  const std::string folded = foldCase(name);
  auto entry = entries_.find(folded);
  // A listed name answers directly; aliases are tried only for names holding '~', among the host
  // names of the files copied so far.
  if (entry != entries_.end()) return entry->second.copied;
  if (name.find('~') == std::string::npos) return false;
  std::vector<std::string> copied;
  for (const auto& [key, e] : entries_)
    if (e.copied) copied.push_back(e.hostName);
  for (const auto& [longName, alias] : shortAliases(copied))
    if (foldCase(alias) == folded) return true;
  return false;
}

void deleteFile(const std::string& windowsPath) {
  fs::path host = requireHost(windowsPath);
  std::error_code ec;
  // Both a missing path and a folder are reported as "File not found".
  if (!fs::exists(host, ec) || fs::is_directory(host, ec)) throw FileSystemError("File not found");
  if (fileStepFails(FileStep::Delete)) throw FileSystemError("Permission denied");
  if (!fs::remove(host, ec) || ec) throw FileSystemError("Permission denied");
}

void createFolder(const std::string& windowsPath) {
  fs::path host = requireHost(windowsPath);
  std::error_code ec;
  // An existing entry, whether a file or a folder, is refused before the parent folder is checked.
  if (fs::exists(host, ec)) throw FileSystemError("File already exists");
  if (!fs::is_directory(host.parent_path(), ec)) throw FileSystemError("Path not found");
  if (fileStepFails(FileStep::CreateFolder)) throw FileSystemError("Permission denied");
  if (!fs::create_directory(host, ec) || ec) throw FileSystemError("Permission denied");
}

std::string windowsPathOfHost(const std::string& hostPath) {
  std::error_code ec;
  fs::path absolute = fs::absolute(hostPath, ec);
  // lexically_normal removes "." and ".." from the absolute path before it is turned into a
  // Windows path.
  return toWindowsPath(absolute.lexically_normal().string());
}

}  // namespace corvina::platform
