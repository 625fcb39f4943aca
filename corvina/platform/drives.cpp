/*
 * Keeps the map of drive letters to host folders. The map is loaded once, on first use, from
 * CORVINA_DRIVES or else from the host's mounts; a map read from the variable gets Z: as "/" when
 * it lacks Z:, any map gets C: as the private system folder when it lacks C:, and the result is
 * sorted by letter. The Windows drive functions, the path conversions and the removable check all
 * read the cached map through drives(), and setDrives or reloadDrives replace it. parseDriveSpec
 * and formatDriveSpec turn the text form into a map and back, escaping ';' and '%' in folders.
 */
#include "drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "drive_discovery.h"

namespace corvina::platform {
namespace {

// The optional tells a map not loaded yet apart from a loaded empty one.
std::optional<std::vector<Drive>>& currentMap() {
  static std::optional<std::vector<Drive>> map;
  return map;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

const Drive* findDrive(char letter) {
  for (const Drive& d : drives())
    if (upper(d.letter) == upper(letter)) return &d;
  return nullptr;
}

// Only the stored letter is raised to upper case, so callers pass an upper-case letter such as 'Z'
// or 'C'.
bool hasLetter(const std::vector<Drive>& map, char letter) {
  return std::any_of(map.begin(), map.end(), [&](const Drive& d) { return upper(d.letter) == letter; });
}

// The order ignores case, so the roots GetLogicalDriveStringsA writes come out in letter order
// however the letters were written.
void sortByLetter(std::vector<Drive>& map) {
  std::sort(map.begin(), map.end(), [](const Drive& a, const Drive& b) { return upper(a.letter) < upper(b.letter); });
}

// The folder is ours when it is a real folder (not a link) owned by us;
// then it is made private.
bool isOwnPrivateFolder(const std::string& folder) {
  struct stat info {};
  // lstat sees a link as a link, not as the folder it leads to, so a link of that name is refused.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return false;
  // When group or others have any access, the folder is narrowed to 0700; if that fails, the
  // folder is not used.
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

std::string makeUserFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR counts only when absolute. Trailing slashes are trimmed, so "/var/tmp//" and user id
  // 1000 give "/var/tmp/corvina-1000".
  std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/corvina-" + std::to_string(getuid());
  // A failing mkdir is ignored because the folder may already exist; the ownership check that
  // follows decides.
  mkdir(folder.c_str(), 0700);
  if (isOwnPrivateFolder(folder)) return folder;
  // Someone else holds the name: a fresh folder of our own.
  std::string pattern = folder + "-XXXXXX";
  // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
  if (mkdtemp(pattern.data())) return pattern;
  return folder;
}

// A folder in a drive-map text: ';' separates entries, so it is written
// %3B, and '%' itself %25.
std::string encodeFolder(const std::string& folder) {
  std::string out;
  // For example, "/a;b%" becomes "/a%3Bb%25".
  for (char c : folder) out += c == ';' ? "%3B" : c == '%' ? "%25" : std::string(1, c);
  return out;
}

std::string decodeFolder(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Near the end, substr gives fewer than three characters, which match no code, so a trailing
    // '%' is copied as it stands; any other %-sequence also passes through unchanged.
    std::string code = text.substr(i, 3);
    if (code == "%3B" || code == "%3b" || code == "%25") {
      out += code == "%25" ? '%' : ';';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<Drive> loadDrives() {
  std::vector<Drive> map;
  const char* spec = std::getenv("CORVINA_DRIVES");
  std::string error;
  // An empty variable counts as unset. A text that fails to parse is reported, and the map falls
  // back to the host's mounts.
  if (spec && *spec && parseDriveSpec(spec, map, error)) {
    if (!hasLetter(map, 'Z')) map.push_back(Drive{'Z', "/", DRIVE_FIXED});
  } else {
    if (spec && *spec) std::cerr << "Corvina: CORVINA_DRIVES ignored: " << error << "\n";
    map = discoverDrives("/proc/self/mountinfo", "/sys");
  }
  if (!hasLetter(map, 'C')) map.push_back(Drive{'C', systemDriveFolder(), DRIVE_FIXED});
  sortByLetter(map);
  return map;
}

}  // namespace

bool parseDriveSpec(const std::string& spec, std::vector<Drive>& out, std::string& error) {
  // Both "network" and "remote" give DRIVE_REMOTE; formatDriveSpec writes "network".
  static const std::map<std::string, unsigned> kTypes = {
      {"removable", DRIVE_REMOVABLE}, {"fixed", DRIVE_FIXED},    {"network", DRIVE_REMOTE},
      {"remote", DRIVE_REMOTE},       {"cdrom", DRIVE_CDROM},    {"ramdisk", DRIVE_RAMDISK},
      {"unknown", DRIVE_UNKNOWN}};
  out.clear();
  size_t start = 0;
  // The <= reads the text after the last ';'. Empty entries from ";;" or a trailing ';' are
  // skipped, and the loop ends once start passes the end.
  while (start <= spec.size()) {
    size_t end = spec.find(';', start);
    if (end == std::string::npos) end = spec.size();
    std::string entry = spec.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    if (entry.size() < 4 || !std::isalpha(static_cast<unsigned char>(entry[0])) || entry[1] != ':' ||
        entry[2] != '=') {
      error = "entry \"" + entry + "\" is not <letter>:=<folder>:<type>";
      return false;
    }
    std::string rest = entry.substr(3);
    // Only the last colon separates the type, so "E:=/mnt/a:b:fixed" keeps the folder "/mnt/a:b".
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos) {
      error = "entry \"" + entry + "\" has no drive type";
      return false;
    }
    // Decoding comes after the split at ';', so a ';' written %3B stays inside its folder.
    std::string folder = decodeFolder(rest.substr(0, colon));
    auto type = kTypes.find(rest.substr(colon + 1));
    if (type == kTypes.end()) {
      error = "entry \"" + entry + "\" has an unknown drive type";
      return false;
    }
    if (folder.empty() || folder[0] != '/') {
      error = "entry \"" + entry + "\" needs an absolute folder";
      return false;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Letters are compared without case, so "e:" after "E:" is rejected as given twice.
    if (std::any_of(out.begin(), out.end(), [&](const Drive& d) { return upper(d.letter) == upper(entry[0]); })) {
      error = "drive " + std::string(1, upper(entry[0])) + ": is given twice";
      return false;
    }
    out.push_back(Drive{entry[0], folder, type->second});
  }
  return true;
}

std::string formatDriveSpec(const std::vector<Drive>& map) {
  std::string spec;
  for (const Drive& d : map) {
    // Any other value, DRIVE_NO_ROOT_DIR included, is written "unknown".
    const char* type = d.type == DRIVE_REMOVABLE ? "removable"
                       : d.type == DRIVE_FIXED   ? "fixed"
                       : d.type == DRIVE_REMOTE  ? "network"
                       : d.type == DRIVE_CDROM   ? "cdrom"
                       : d.type == DRIVE_RAMDISK ? "ramdisk"
                                                 : "unknown";
    if (!spec.empty()) spec += ';';
    spec += std::string(1, d.letter) + ":=" + encodeFolder(d.hostFolder) + ":" + type;
  }
  return spec;
}

std::string systemDriveFolder() {
  // The lambda runs on the first call only; mkdir errors are ignored, so folders that already
  // exist are reused.
  static const std::string folder = [] {
    std::string drive = makeUserFolder() + "/C";
    for (const char* sub : {"", "/WINDOWS", "/WINDOWS/Temp"}) mkdir((drive + sub).c_str(), 0700);
    return drive;
  }();
  return folder;
}

const std::vector<Drive>& drives() {
  if (!currentMap()) currentMap() = loadDrives();
  return *currentMap();
}

void setDrives(std::vector<Drive> map) {
  sortByLetter(map);
  currentMap() = std::move(map);
}

void reloadDrives() { currentMap() = loadDrives(); }

std::vector<std::string>& driveTypeQueries() {
  static std::vector<std::string> queries;
  return queries;
}

unsigned GetLogicalDriveStringsA(unsigned bufferLength, char* buffer) {
  const auto& map = drives();
  // Each root "X:\" and its NUL take 4 characters, plus the final NUL: three drives need 13, and
  // 12 is returned after writing.
  unsigned needed = static_cast<unsigned>(map.size()) * 4 + 1;
  if (buffer == nullptr || bufferLength < needed) return needed;
  char* p = buffer;
  for (const Drive& d : map) {
    *p++ = d.letter;
    *p++ = ':';
    *p++ = '\\';
    *p++ = '\0';
  }
  *p = '\0';
  return needed - 1;
}

unsigned GetDriveTypeA(const char* rootPathName) {
  std::string root = rootPathName ? rootPathName : "";
  // The root is recorded before it is checked, so rejected roots appear too, with null recorded as
  // the empty text.
  driveTypeQueries().push_back(root);
  // Only a drive root ("E:\" or "E:") names a drive.
  if (root.size() < 2 || root[1] != ':' || root.size() > 3 || (root.size() == 3 && root[2] != '\\' && root[2] != '/'))
    return DRIVE_NO_ROOT_DIR;
  const Drive* drive = findDrive(root[0]);
  return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

std::string toHostPath(const std::string& windowsPath) {
  if (windowsPath.size() < 2 || windowsPath[1] != ':') return {};
  const Drive* drive = findDrive(windowsPath[0]);
  if (!drive) return {};
  // Names between separators; doubled separators count once, as on Windows.
  std::vector<std::string> names;
  std::string current;
  auto flush = [&] {
    if (current == "..") {
      if (!names.empty()) names.pop_back();  // never above the drive's root
    } else if (!current.empty() && current != ".") {
      names.push_back(current);
    }
    current.clear();
  };
  // Scanning starts after "X:", so "E:a" is taken from the drive's root. With E:=/tmp/ipod,
  // "E:\a\\b\..\c" keeps the names a and c and gives "/tmp/ipod/a/c".
  for (size_t i = 2; i < windowsPath.size(); ++i) {
    if (windowsPath[i] == '\\' || windowsPath[i] == '/')
      flush();
    else
      current += windowsPath[i];
  }
  flush();
  // For a drive at "/" the names are joined onto the empty text to avoid a doubled slash; with no
  // names at all the result is "/".
  std::string host = drive->hostFolder == "/" ? std::string() : drive->hostFolder;
  for (const std::string& name : names) host += "/" + name;
  return host.empty() ? "/" : host;
}

std::string toWindowsPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return {};
  // The drive with the longest folder holding the path wins; Z: holds all.
  const Drive* best = nullptr;
  for (const Drive& d : drives()) {
    // The boundary check stops "/tmp/ipod" from claiming "/tmp/ipod2/x".
    bool holds = d.hostFolder == "/" ||
                 (hostPath.rfind(d.hostFolder, 0) == 0 &&
                  (hostPath.size() == d.hostFolder.size() || hostPath[d.hostFolder.size()] == '/'));
    if (holds && (!best || d.hostFolder.size() > best->hostFolder.size())) best = &d;
  }
  if (!best) return {};
  // With E:=/tmp/ipod, "/tmp/ipod/Music/" leaves "/Music/", which becomes "\Music" and then
  // "E:\Music"; "/tmp/ipod" itself gives "E:", to which the backslash is added.
  std::string rest = best->hostFolder == "/" ? hostPath : hostPath.substr(best->hostFolder.size());
  std::replace(rest.begin(), rest.end(), '/', '\\');
  while (rest.size() > 1 && rest.back() == '\\') rest.pop_back();
  std::string result = std::string(1, upper(best->letter)) + ":" + rest;
  if (result.size() == 2) result += '\\';
  return result;
}

bool onRemovableDrive(const std::string& hostPath) {
  auto holds = [](const std::string& folder, const std::string& path) {
    return folder == "/" || (path.rfind(folder, 0) == 0 && (path.size() == folder.size() || path[folder.size()] == '/'));
  };
  std::error_code ec;
  // weakly_canonical resolves the links in the part of the path that exists. The path as written
  // is checked against the folder as written, and the resolved path against the resolved folder,
  // so a link elsewhere that leads onto a device counts as on it.
  std::string real = std::filesystem::weakly_canonical(hostPath, ec).string();
  for (const Drive& d : drives()) {
    if (d.type != DRIVE_REMOVABLE) continue;
    std::string folder = std::filesystem::weakly_canonical(d.hostFolder, ec).string();
    if (holds(d.hostFolder, hostPath) || (!real.empty() && !folder.empty() && holds(folder, real))) return true;
  }
  return false;
}

}  // namespace corvina::platform
