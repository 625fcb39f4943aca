/*
 * Lists the .bin loader images in the application's \Files folder, builds their paths there, and
 * maps a name to a list picture by matching it against four fixed names.
 */
#include "loader_files.h"

#include <array>

#include "platform/app_folder.h"
#include "program/file_helpers.h"

namespace corvina::bootloader {

std::vector<std::string> loaderFileNames() {
  ListValue names = GetFolderFiles(platform::applicationFolder() + "\\Files", ".bin", false);
  if (AryIsEmpty(names)) return {};
  return *names;
}

std::string loaderFilePath(const std::string& name) { return platform::applicationFolder() + "\\Files\\" + name; }

// The match is exact and case-sensitive, so "Loader1.bin" gets kOtherLoaderPicture.
int loaderPicture(const std::string& name) {
  static const std::array<const char*, 4> known = {"loader1.bin", "loader2.3.bin", "loader2.4.bin", "loader2.5.bin"};
  for (size_t i = 0; i < known.size(); ++i)
    if (name == known[i]) return int(i);
  return kOtherLoaderPicture;
}

}  // namespace corvina::bootloader
