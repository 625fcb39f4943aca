// The converter's command line: -<profile> (0, 2 or 3), -m, -i<source>,
// -o<destination folder>, the paths written right after their option.
#pragma once

#include <string>
#include <vector>

#include "profiles.h"

namespace videoconverter {

struct Request {
  Profile profile = Profile::IPod;
  std::string source;       // as given (a Windows or host path)
  std::string destination;  // folder, as given
};

// Reads the arguments (without the program name). Returns false with a
// one-line reason on anything it does not know or a missing part.
bool parseCommandLine(const std::vector<std::string>& args, Request& request, std::string& error);

std::string usage();

}  // namespace videoconverter
