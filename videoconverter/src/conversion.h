// One conversion: the source file through ffmpeg into the output file of the
// destination folder, written under its partial name and renamed into place
// only when ffmpeg finished without error.
#pragma once

#include <string>

#include "profiles.h"

namespace videoconverter {

struct ConversionResult {
  bool ok = false;
  std::string outputPath;  // host path of the finished output
  std::string error;       // one line when !ok
};

// sourcePath and destinationFolder are host paths. The ffmpeg program is
// $CORVINA_FFMPEG when set, otherwise "ffmpeg" from PATH. SIGINT and SIGTERM
// stop ffmpeg and leave no output behind.
ConversionResult convert(const std::string& sourcePath, const std::string& destinationFolder, Profile profile);

}  // namespace videoconverter
