// The extractor on any archive bytes (RAR, zip, anything libarchive reads):
// whatever it writes stays inside its target folder, as plain files and
// folders (no links), and nothing runnable lands on the removable drive.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "extract.h"
#include "platform/drives.h"

namespace fs = std::filesystem;
using namespace corvina;

namespace {

const fs::path& scratch() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / ("fuzz-extract-" + std::to_string(getpid()));
    fs::create_directories(r);
    platform::setDrives({{'E', (r / "ipod").string(), platform::DRIVE_REMOVABLE}});
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = scratch();
  fs::remove_all(root);
  fs::create_directories(root / "ipod" / "Modules");
  fs::path archive = root / "archive.rar";
  std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::ostringstream out;
  unrar::extractArchive(archive.string(), (root / "ipod" / "Modules").string(), {true, ""}, out);
  // Only the archive and the target's own tree exist.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& p = entry.path();
    if (p == archive || p == root / "ipod" || p == root / "ipod" / "Modules") continue;
    // Outside the target when the way there starts by going up (a name
    // such as "..)" is an ordinary name inside it).
    fs::path relative = p.lexically_relative(root / "ipod" / "Modules");
    if (relative.empty() || *relative.begin() == "..") std::abort();
    if (entry.is_symlink() || !(entry.is_regular_file() || entry.is_directory())) std::abort();
    if (entry.is_regular_file() &&
        (fs::status(p).permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
            fs::perms::none)
      std::abort();
  }
  return 0;
}
