// regsvr: registers the classes of a plug-in library in the class registry
// by calling its DllRegisterServer, or unregisters them (/u) through
// DllUnregisterServer. /s keeps it silent. Exit status: 0 done, 1 usage,
// 3 library not loaded, 4 entry point missing, 5 the call failed.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "library_exports.h"

namespace {

bool sameOption(const std::string& arg, char letter) {
  return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 'a' + 'A');
}

int report(bool silent, int status, const std::string& text) {
  if (!silent) std::fprintf(status == 0 ? stdout : stderr, "%s\n", text.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false, silent = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (sameOption(arg, 'u'))
      unregister = true;
    else if (sameOption(arg, 's'))
      silent = true;
    else if (library.empty())
      library = arg;
    else
      return report(false, 1, "usage: regsvr [/u] [/s] LIBRARY");
  }
  if (library.empty()) return report(silent, 1, "usage: regsvr [/u] [/s] LIBRARY");

  // A bare name would be searched in the system's folders; a path is meant.
  std::string path = library.find('/') == std::string::npos ? "./" + library : library;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return report(silent, 3, "Loading " + library + " failed: " + (why ? why : "unknown error"));
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto call = reinterpret_cast<corvina::automation::DllRegisterServerFn>(dlsym(handle, entry));
  if (!call) return report(silent, 4, library + " was loaded, but the " + entry + " entry point was not found.");
  int32_t result = call();
  if (result != corvina::automation::S_OK) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(result));
    return report(silent, 5, std::string(entry) + " in " + library + " failed. Return code was: " + code);
  }
  return report(silent, 0, std::string(entry) + " in " + library + " succeeded.");
}
