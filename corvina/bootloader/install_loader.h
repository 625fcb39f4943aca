// Installing a boot loader: the loader image is copied to \temp\loader.bin
// and the partition tool adds it to the iPod's firmware partition
// (" -ab loader.bin", started in \temp).
#pragma once

#include <string>

#include "bootloader/bootloader_view.h"

namespace corvina::bootloader {

// Installs the loader image at `path` (a Windows path). A file that does not
// exist, or that cannot be copied, is reported and nothing is installed; a
// failed installation is reported (installLoader).
void installBin(const std::string& path, BootloaderView& view);

// Runs the partition tool on \temp\loader.bin and shows the progress.
// False, with the reason told and the bar reset, when the tool failed.
bool installLoader(BootloaderView& view);

// "Install Loader" for the selected item of the loader list (empty text when
// nothing is selected, which does nothing): "Custom" asks for a file, any
// other name asks for confirmation and installs that file of \Files.
void installSelectedLoader(const std::string& itemText, BootloaderView& view);

// A loader entry of the Bootloader menu: confirmation, then the file of
// \Files with that name.
void installMenuLoader(const std::string& caption, BootloaderView& view);

}  // namespace corvina::bootloader
