#include "profiles.h"

namespace videoconverter {

std::optional<Profile> profileFromNumber(int number) {
  switch (number) {
    case 0: return Profile::Mp4;
    case 2: return Profile::Psp;
    case 3: return Profile::IPod;
    default: return std::nullopt;
  }
}

std::vector<std::string> encoderOptions(Profile profile) {
  std::vector<std::string> options;
  switch (profile) {
    case Profile::IPod:
      // What a fifth-generation iPod plays: H.264 Baseline within level 3.0
      // (at most 1,620 macroblocks a frame and 40,500 a second: 640x480 at
      // 30 frames a second stays below both), one reference frame, no
      // B-frames, at most 1.5 Mbit/s, square pixels. An anamorphic picture
      // is first stretched to its display width so that nothing looks
      // squeezed once its pixels are square. The ipod muxer writes the
      // brand and the uuid atom the device looks for.
      options = {"-vf",
                 "scale=w='trunc(iw*sar)':h=ih,setsar=1,"
                 "scale=w='min(640,iw)':h='min(480,ih)':force_original_aspect_ratio=decrease:force_divisible_by=2,"
                 "setsar=1",
                 "-fpsmax", "30", "-c:v", "libx264", "-profile:v", "baseline", "-level:v", "3.0", "-refs", "1",
                 "-bf", "0", "-pix_fmt", "yuv420p", "-b:v", "768k", "-maxrate", "1500k", "-bufsize", "1500k",
                 "-f", "ipod"};
      break;
    case Profile::Psp:
      // The PSP's screen: 480x272, the picture fitted and centred on black.
      options = {"-vf", "scale=480:272:force_original_aspect_ratio=decrease:force_divisible_by=2,"
                        "pad=480:272:(ow-iw)/2:(oh-ih)/2,setsar=1",
                 "-c:v", "libx264", "-profile:v", "main", "-pix_fmt", "yuv420p", "-b:v", "768k", "-f", "mp4"};
      break;
    case Profile::Mp4:
      // The source's size; 4:2:0 needs even sides, so an odd side loses one line.
      options = {"-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                 "-crf", "23", "-f", "mp4"};
      break;
  }
  // AAC-LC stereo at 128 kbit/s and 44.1 kHz: within what every profile's
  // device plays (the iPod takes up to 160 kbit/s and 48 kHz).
  const std::vector<std::string> audio = {"-c:a", "aac", "-profile:a", "aac_low", "-ac", "2", "-ar", "44100", "-b:a", "128k"};
  options.insert(options.end(), audio.begin(), audio.end());
  return options;
}

}  // namespace videoconverter
