// The loader images offered for installation: the ".bin" files of the
// application's \Files folder, and "Custom" for a file of the user's choice.
#pragma once

#include <string>
#include <vector>

namespace corvina::bootloader {

inline const char* const kCustomItem = "Custom";

// Names of the ".bin" files in \Files, in the file system's order; empty when
// the folder is missing or holds none.
std::vector<std::string> loaderFileNames();

// Path of a loader image of \Files by its name.
std::string loaderFilePath(const std::string& name);

// Picture of a loader in the list: 0 to 3 for the four known loaders
// ("loader1.bin", "loader2.3.bin", "loader2.4.bin", "loader2.5.bin"),
// kOtherLoaderPicture for any other name.
constexpr int kOtherLoaderPicture = 4;
int loaderPicture(const std::string& name);

}  // namespace corvina::bootloader
