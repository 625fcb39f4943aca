/*
 * Keeps the per-user class registry file and turns a class name into a live object. Each read
 * parses the whole file into Line records; registerClass and unregisterClass edit that list and
 * write it back through a temporary file renamed over the old one. CreateObject checks the
 * registry file and the library with path_trust before loading, keeps each loaded library in a
 * process-wide map, and runs the library's DllGetClassObject and factory inside atPluginBoundary.
 * The two exported helpers let a library register the file it was loaded from.
 */
#include "class_registry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "library_exports.h"
#include "path_trust.h"

namespace fs = std::filesystem;

namespace corvina::automation {
namespace {

// A line of the file. Lines that name no class (comments, lines of a later
// format) are kept as they are when the file is written again.
struct Line {
  std::string className, library;
  std::string text;  // the line itself, for a line that names no class
};

std::vector<Line> readRegistry() {
  std::vector<Line> lines;
  // A missing file opens as a failed stream, so the loop never runs and the registry reads as
  // empty.
  std::ifstream in(classRegistryFile(), std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    // Strips the carriage return of a line saved with CRLF endings, so it does not become part of
    // the library path.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    size_t tab = text.find('\t');
    // A line with no tab, or one starting with a tab, names no class and is kept whole; otherwise
    // the library is everything after the first tab.
    if (tab == std::string::npos || tab == 0)
      lines.push_back({"", "", text});
    else
      lines.push_back({text.substr(0, tab), text.substr(tab + 1), ""});
  }
  return lines;
}

bool writeRegistry(const std::vector<Line>& lines, std::string& error) {
  fs::path file = classRegistryFile();
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temporary = file;
  // The process id in the name keeps two processes that write at once from sharing a temporary
  // file.
  temporary += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // The user's alone: a registry others may change is refused.
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, ec);
    for (const Line& line : lines) {
      if (line.className.empty())
        out << line.text << '\n';
      else
        out << line.className << '\t' << line.library << '\n';
    }
    out.flush();
    if (!out) {
      error = "cannot write " + temporary.string();
      fs::remove(temporary, ec);
      return false;
    }
  }
  // rename replaces the old file in one step, so a reader sees either the old registry or the new
  // one, never a part-written file.
  fs::rename(temporary, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    // The registry stays as it was; only the temporary file is removed.
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

// Libraries stay loaded for the life of the process: their objects live
// until the program ends.
void* loadLibrary(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, void*> loaded;
  std::lock_guard<std::mutex> lock(guard);
  auto found = loaded.find(path);
  if (found != loaded.end()) return found->second;
  // RTLD_NOW resolves every symbol at load time, so a missing one fails here and not in mid-call;
  // RTLD_LOCAL keeps the plug-in's symbols from serving other libraries. A failed open is not
  // cached, so the next call tries again.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) loaded[path] = handle;
  return handle;
}

}  // namespace

std::string classRegistryFile() {
  // The order is CORVINA_CLASS_REGISTRY, an absolute XDG_CONFIG_HOME, $HOME/.config, then the
  // temporary folder; with HOME=/home/u and no XDG folder the result is
  // /home/u/.config/corvina/classes.
  if (const char* named = std::getenv("CORVINA_CLASS_REGISTRY"); named && *named) return named;
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    config = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    config = fs::path(home) / ".config";
  else
    config = fs::temp_directory_path();
  return (config / "corvina" / "classes").string();
}

std::optional<std::string> registeredLibrary(const std::string& className) {
  // The first matching line wins; the file is read on each lookup, so changes made by other
  // processes are seen.
  for (const Line& line : readRegistry())
    if (!line.className.empty() && sameNameIgnoringCase(line.className, className)) return line.library;
  return std::nullopt;
}

bool registerClass(const std::string& className, const std::string& libraryPath, std::string& error) {
  // A tab, CR or LF would break the one-line-per-class format, so such input is refused before the
  // file is read.
  if (className.empty() || className.find_first_of("\t\r\n") != std::string::npos ||
      libraryPath.find_first_of("\t\r\n") != std::string::npos) {
    error = "invalid class name or library path";
    return false;
  }
  std::vector<Line> lines = readRegistry();
  bool replaced = false;
  for (Line& line : lines) {
    // Each line naming the class in any case is rewritten with the new casing and path, so
    // duplicate lines stay but agree.
    if (line.className.empty() || !sameNameIgnoringCase(line.className, className)) continue;
    line = {className, libraryPath, ""};
    replaced = true;
  }
  // A new class goes at the end, and the other lines keep their places.
  if (!replaced) lines.push_back({className, libraryPath, ""});
  return writeRegistry(lines, error);
}

bool unregisterClass(const std::string& className, std::string& error) {
  std::vector<Line> lines = readRegistry();
  std::erase_if(lines, [&](const Line& line) {
    return !line.className.empty() && sameNameIgnoringCase(line.className, className);
  });
  // The file is written even when no line matched.
  return writeRegistry(lines, error);
}

Object CreateObject(const std::string& className) {
  auto refuse = [](const std::string& why) {
    return AutomationError(kErrCannotCreateObject, describeError(kErrCannotCreateObject) + ": " + why);
  };
  // The registry is checked before it is read, and the library before dlopen, because loading a
  // library runs its own initialisation code.
  if (std::optional<std::string> why = registryDistrust(classRegistryFile())) throw refuse(*why);
  std::optional<std::string> library = registeredLibrary(className);
  // An unregistered class raises plain error 429, with no reason after a colon.
  if (!library) throw AutomationError(kErrCannotCreateObject);
  if (std::optional<std::string> why = libraryDistrust(*library)) throw refuse(*why);
  void* handle = loadLibrary(*library);
  if (!handle) throw AutomationError(kErrCannotCreateObject);
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  // Every step that runs plug-in code, the export lookup included, lies inside the boundary: the
  // 429s thrown here pass through, and a plug-in's own exception becomes error 440.
  return atPluginBoundary([&] {
    ClassFactory* factory = nullptr;
    if (!getClassObject || getClassObject(className.c_str(), &factory) != S_OK || !factory)
      throw AutomationError(kErrCannotCreateObject);
    Object object = factory->CreateInstance();
    if (!object) throw AutomationError(kErrCannotCreateObject);
    return object;
  });
}

int32_t registerLibraryClass(const char* className, const void* address) {
  Dl_info info{};
  // dladdr finds the shared object that holds address, so a library can register its own file
  // without knowing its path.
  if (!dladdr(address, &info) || !info.dli_fname) return SELFREG_E_CLASS;
  std::error_code ec;
  fs::path library = fs::absolute(info.dli_fname, ec);
  if (ec) return SELFREG_E_CLASS;
  std::string error;
  // The normalised absolute path stays valid whatever the working folder was at registration.
  return registerClass(className, library.lexically_normal().string(), error) ? S_OK : SELFREG_E_CLASS;
}

int32_t unregisterLibraryClass(const char* className) {
  std::string error;
  return unregisterClass(className, error) ? S_OK : SELFREG_E_CLASS;
}

}  // namespace corvina::automation
