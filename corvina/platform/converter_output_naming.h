// Where the converter writes: the output is the destination folder plus the
// source's name with its last three characters replaced by "mp4"
// ("clip.avi" -> "clip.mp4"). While it works the converter writes a partial
// file beside the output and renames it into place only when it is complete,
// so that a file at the output path is always a finished one. The desktop
// program watches those two names, so both programs take them from here: it
// lies in the path library (corvina_paths), which both link, so neither
// reaches into the other. The names keep the converter's namespace.
#pragma once

#include <string>

namespace videoconverter {

// "clip.avi" -> "clip.mp4"; a name of three characters or fewer becomes "mp4"
// with whatever precedes it.
inline std::string outputFileName(const std::string& sourceName) {
  if (sourceName.size() < 3) return "mp4";
  return sourceName.substr(0, sourceName.size() - 3) + "mp4";
}

// The name the output has while it is being written.
inline std::string partialFileName(const std::string& outputName) { return outputName + ".part"; }

}  // namespace videoconverter
