/*
 * Parses the converter's arguments into a `Request` and supplies its usage text. Options may come
 * in any order; a repeated option overwrites the earlier value, and the check for source and
 * destination waits until all arguments are read.
 */
#include "command_line.h"

#include <cctype>

namespace videoconverter {

namespace {

// Matches exactly a dash and one digit, so "-3" is a profile but "-10" is not.
bool isProfileOption(const std::string& arg) {
  return arg.size() == 2 && arg[0] == '-' && std::isdigit(static_cast<unsigned char>(arg[1]));
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, Request& request, std::string& error) {
  bool haveSource = false, haveDestination = false;
  for (const std::string& arg : args) {
    if (isProfileOption(arg)) {
      // The digit's value goes to `profileFromNumber`, whose empty result is reported as an
      // unknown profile.
      auto profile = profileFromNumber(arg[1] - '0');
      if (!profile) {
        error = "unknown profile " + arg + " (0 MP4, 2 PSP, 3 iPod)";
        return false;
      }
      request.profile = *profile;
    } else if (arg == "-m") {
      // MPEG-4 output: the only container this converter writes.
    } else if (arg.rfind("-i", 0) == 0 && arg.size() > 2) {
      // The path is the rest of the argument with no space; a bare "-i" or "-o" falls through to
      // "unknown argument".
      request.source = arg.substr(2);
      haveSource = true;
    } else if (arg.rfind("-o", 0) == 0 && arg.size() > 2) {
      request.destination = arg.substr(2);
      haveDestination = true;
    } else {
      error = "unknown argument: " + arg;
      return false;
    }
  }
  // The profile has a default, but source and destination have none and must be given.
  if (!haveSource) {
    error = "no source file (-i<file>)";
    return false;
  }
  if (!haveDestination) {
    error = "no destination folder (-o<folder>)";
    return false;
  }
  return true;
}

std::string usage() {
  return "usage: WinAVIMp4cmd.exe -<profile> -m -i<source file> -o<destination folder>\n"
         "  profiles: -0 MP4 (the source's size), -2 PSP (480x272 H.264 Main),\n"
         "            -3 iPod (H.264 Baseline level 3.0, up to 640x480 at 30 frames/s);\n"
         "  sound is AAC-LC stereo.\n"
         "  The output is the destination folder plus the source's name with its last\n"
         "  three characters replaced by \"mp4\". It is written as <name>.part and renamed\n"
         "  when complete, replacing an output from before. Exit status 0 when the output\n"
         "  is complete; otherwise 1 and one line saying why, with no partial file left\n"
         "  and an output from before unchanged.\n";
}

}  // namespace videoconverter
