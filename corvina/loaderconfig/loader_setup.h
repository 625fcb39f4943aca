// LoaderSetup: reading and writing loader.cfg, the boot loader's menu file
// in the iPod's root, as an ordered list of entries.
#pragma once

#include <string>

#include "loaderconfig/loader_entry.h"

namespace corvina::LoaderSetup {

// A colour as the three component texts it was given in.
struct ColorTexts {
  std::string red, green, blue;
  bool operator==(const ColorTexts&) const = default;
};

// The current background and highlight colours, shared by the reader, the
// editor and the colour picker; empty at program start.
inline ColorTexts bgColor;
inline ColorTexts hilightColor;

// The entries a new file starts with.
const LoaderEntries& defaultEntries();

// The device's file: ipodDrive + "\loader.cfg". Before the iPod has been
// detected (a file named on the command line) the attached iPod is looked up.
std::string deviceCfgPath();

void addLoaderEntry(LoaderEntries& entries, const std::string& name, const std::string& separator,
                    const std::string& value);

// Reads the file at `path` and appends its entries, calling the preview as it
// goes. A missing file asks whether the user has one (and lets them pick it)
// or makes a new one. Returns the path of the file the entries came from
// (the picked file, or the device's file when it was made or kept); empty
// when nothing was read.
std::string readLoaderCfg(const std::string& path, LoaderEntries& entries, LoaderPreviewCalls& preview);

// True when the path names the device's loader.cfg (through any of its names).
bool isDeviceCfg(const std::string& path);

// Takes up to ten blanks off the end of each name and off both ends of each value.
void tidyLoaderEntries(LoaderEntries& entries);

// The file's text for the entries, CR LF after each line.
std::string loaderCfgText(const LoaderEntries& entries);

// Writes the entries to the device's file. The old file stays in place until
// the new one is complete; a failure says so and returns false.
bool writeLoaderCfg(const LoaderEntries& entries);

// The colour parse of a value text ("=(10, 20,30)"): the component texts,
// the missing ones empty and any after the third ignored.
ColorTexts parseColor(const std::string& text);

}  // namespace corvina::LoaderSetup
