// The file dialog settings shared by the boot-loader workflows.
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace corvina::bootloader {

// Hide the read-only box (4) and no name validation (256).
constexpr long kBinDialogFlags = 260;

// A dialog for ".bin" files: filter "BIN (*.bin)|*.bin", extension ".bin".
inline platform::FileDialogRequest binFileDialog(const std::string& title, const std::string& fileName = "") {
  platform::FileDialogRequest request;
  request.title = title;
  request.filter = "BIN (*.bin)|*.bin";
  request.defaultExt = ".bin";
  request.fileName = fileName;
  request.flags = kBinDialogFlags;
  return request;
}

}  // namespace corvina::bootloader
