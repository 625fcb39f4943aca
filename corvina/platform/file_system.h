// File services on Windows paths, with Windows' rules: names are compared
// without regard to case, and a name holding \ / : * ? " < > | (or a control
// character) cannot exist, so creating or copying to one fails.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvina::platform {

// The error a failing file operation raises to its caller (the file system's
// own error, as the Windows file object raises it).
class FileSystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when every name in the path is one Windows allows.
bool hasValidNames(const std::string& windowsPath);

// Host path of a Windows path, found as Windows finds it: each name matches
// the host's name exactly, else without regard to case, else as the short
// (8.3) alias of a long name (see short_names.h); "." is skipped and ".."
// never climbs above the drive's root. The part that does not exist yet is
// kept as written. Empty when the drive is not mapped or a name is not
// allowed.
std::string resolveHostPath(const std::string& windowsPath);

// The same, with names Windows does not allow (? : " ...) kept as they are:
// for a path the host's own file dialog gave, whose file exists on the host
// under such a name. Empty when the drive is not mapped.
std::string resolveChosenHostPath(const std::string& windowsPath);

// The same matching of names below a host folder. With stayInBase, ".."
// stops at the folder; without it, it climbs to the folder's parent (for
// paths relative to a current folder).
std::string resolveNames(const std::string& hostBase, const std::vector<std::string>& names, bool stayInBase);

bool fileExists(const std::string& windowsPath);    // a file, not a folder
bool folderExists(const std::string& windowsPath);  // a folder, not a file
bool pathExists(const std::string& windowsPath);    // either

// Size of a file in bytes; -1 when there is no such file.
long long fileLength(const std::string& windowsPath);

// Names of the files (not folders) in a folder whose names end in the given
// suffix (compared without case; an empty suffix lists every file), in the
// order the file system returns them. nullopt when the folder is missing.
std::optional<std::vector<std::string>> listFiles(const std::string& windowsFolder, const std::string& suffix);

// These throw FileSystemError with a Windows-style message on failure
// (tests make them fail through platform/file_faults.h).
void copyFile(const std::string& from, const std::string& to, bool overwrite);
void deleteFile(const std::string& windowsPath);
void createFolder(const std::string& windowsPath);

// A name as Windows compares names, without regard to case: ASCII letters and
// the Latin letters of Windows-1252 (É, Š, Œ ...) in their small form. The
// name is UTF-8.
std::string foldCase(const std::string& name);

// The entries of one folder, listed once, for writing many files into it.
// Windows finds an existing entry for a name without regard to case, which
// on the host means reading the whole folder: doing that again for every new
// file made writing n files into one folder take n² steps.
class FolderNames {
 public:
  // Lists the folder (a Windows path); a missing folder lists nothing, and
  // every copy into it then resolves its target on its own.
  explicit FolderNames(const std::string& windowsFolder);
  // copyFile(from, folder + "\\" + name, overwrite), with the name found among
  // the entries listed and copied so far. A name that may be a short alias
  // (it holds '~') is resolved the ordinary way.
  void copyInto(const std::string& from, const std::string& name, bool overwrite);
  // Whether Windows would take `name` for a file copyInto wrote: the same
  // name without regard to case, or the short alias of one.
  bool copiedHere(const std::string& name) const;

 private:
  struct Entry {
    std::string hostName;
    bool folder = false;
    bool copied = false;  // by copyInto
  };
  std::string hostSource(const std::string& from);

  std::string windowsFolder_;
  std::string hostFolder_;
  std::unordered_map<std::string, Entry> entries_;  // by folded name
  // The last source folder, as written and on the host: songs come from a
  // few folders, which need not be resolved again for each file.
  std::string sourceFolder_, hostSourceFolder_;
};

// Windows-style path of a host path (of the program file, for instance).
std::string windowsPathOfHost(const std::string& hostPath);

}  // namespace corvina::platform
