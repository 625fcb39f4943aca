// UnRAR.exe: the extractor the program and its plug-in start.
//
//   UnRAR.exe x ARCHIVE [/y] [-pPASSWORD]
//
// extracts ARCHIVE (a Windows path, resolved through the drive map) with its
// folders into the working folder; /y replaces existing files without asking.
//
// Exit status: 0 all extracted; 1 some entries were refused (a name leaving
// the folder or one Windows cannot hold, a link or device) or skipped
// (existing, without /y); 2 a file or folder could not be made or written;
// 3 the archive is damaged; 5 the disk is full (extraction stopped there);
// 6 the archive cannot be opened; 7 wrong command line; 10 no files in the
// archive; 11 wrong password.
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
