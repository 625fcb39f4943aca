// The batch interpreter on any script text. The drive map holds two scratch
// drives only (C: fixed, E: removable, with a few files): no other host
// file can be named, so whatever the script does stays inside them. A
// script is stopped after 2,000 lines (a goto may loop for ever).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/batch/batch_interpreter.h"
#include "platform/drives.h"

namespace fs = std::filesystem;
using namespace corvina;

namespace {

struct Scratch {
  fs::path root;
  int sink;
};

const Scratch& scratch() {
  static const Scratch made = [] {
    fs::path root = fs::temp_directory_path() / ("fuzz-batch-" + std::to_string(getpid()));
    fs::create_directories(root / "c");
    fs::create_directories(root / "e");
    // Batch programs are searched for along the host's PATH: none here.
    setenv("PATH", "", 1);
    platform::setDrives({{'C', (root / "c").string(), platform::DRIVE_FIXED},
                         {'E', (root / "e").string(), platform::DRIVE_REMOVABLE}});
    return Scratch{root, open("/dev/null", O_WRONLY)};
  }();
  return made;
}

void refill(const fs::path& root) {
  fs::remove_all(root / "e");
  fs::create_directories(root / "e" / "Modules" / "deeper");
  std::ofstream(root / "e" / "Modules" / "a.rar") << "a";
  std::ofstream(root / "e" / "Modules" / "deeper" / "b b.rar") << "b";
  std::ofstream(root / "e" / "list.txt") << "one two\r\nthree\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Scratch& s = scratch();
  refill(s.root);
  batch::BatchInterpreter interpreter(s.sink);
  interpreter.setLineLimit(2000);
  interpreter.runText(std::string(reinterpret_cast<const char*>(data), size), "E:\\");
  return 0;
}
