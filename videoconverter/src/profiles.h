// The converter's output profiles and the encoder settings each one stands for.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace videoconverter {

enum class Profile { Mp4 = 0, Psp = 2, IPod = 3 };

std::optional<Profile> profileFromNumber(int number);

// The ffmpeg options (after the input, before the output) that encode for a
// profile: video filter, codecs and their limits, the container format, audio
// as AAC-LC stereo.
std::vector<std::string> encoderOptions(Profile profile);

}  // namespace videoconverter
