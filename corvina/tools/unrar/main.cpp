// UnRAR.exe: the extractor the program and its plug-in start.
//
//   UnRAR.exe x ARCHIVE [/y] [-pPASSWORD]
//
// extracts ARCHIVE (a Windows path, resolved through the drive map) with its
// folders into the working folder; /y replaces existing files without asking.
#include <unistd.h>

#include <iostream>
#include <string>

#include "extract.h"
#include "platform/tool_paths.h"

namespace {

int usage() {
  std::cout << "Usage: UnRAR.exe x ARCHIVE [/y] [-pPASSWORD]\n";
  return corvina::unrar::kUsage;
}

bool isSwitch(const std::string& arg) { return arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/'); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  if (command != "x" && command != "X") return usage();
  corvina::unrar::ExtractOptions options;
  std::string archive;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (isSwitch(arg) && (arg[1] == 'y' || arg[1] == 'Y') && arg.size() == 2) {
      options.overwrite = true;
    } else if (isSwitch(arg) && (arg[1] == 'p' || arg[1] == 'P') && arg.size() > 2) {
      options.password = arg.substr(2);
    } else if (!isSwitch(arg) && archive.empty()) {
      archive = arg;
    } else {
      return usage();
    }
  }
  if (archive.empty()) return usage();

  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return corvina::unrar::kFatal;
  std::string hostArchive = corvina::platform::toolHostPath(archive);
  if (hostArchive.empty()) {
    std::cout << "Cannot open " << archive << ": the path is not on a known drive\n";
    return corvina::unrar::kOpenError;
  }
  return corvina::unrar::extractArchive(hostArchive, cwd, options, std::cout);
}
