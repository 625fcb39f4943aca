/*
 * Converts colours between RGB and HSB and between RGB and a single packed number. It also formats
 * the hex readout, checks the hue field's text, builds the 216-colour palette, and reads and
 * writes the custom colours file. The functions share no state. The custom colours reader and
 * writer agree on one decimal colour number per line: the writer ends each line with CR LF and the
 * reader splits on LF.
 */
#include "color_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "loaderconfig/number_text.h"
#include "platform/app_folder.h"
#include "platform/text_file.h"

namespace corvina {

// The hue comes from whichever component is largest. For example, red 255, green 128, blue 0 gives
// delta 255; fmod(128/255 + 6, 6) is about 0.502, times 60 gives hue 30. Saturation is 255 * 100 /
// 255 = 100 and brightness is 100.
Hsb rgbToHsb(Rgb c) {
  int high = std::max({c.red, c.green, c.blue});
  int low = std::min({c.red, c.green, c.blue});
  double delta = high - low;
  double hue = 0;
  if (delta > 0) {
    // On ties the red branch wins, then green. Adding 6 before fmod keeps a negative green minus
    // blue difference inside 0..6, so the hue stays positive.
    if (high == c.red)
      hue = 60 * std::fmod((c.green - c.blue) / delta + 6, 6.0);
    else if (high == c.green)
      hue = 60 * ((c.blue - c.red) / delta + 2);
    else
      hue = 60 * ((c.red - c.green) / delta + 4);
  }
  // Black (high 0) has saturation 0, and this check also keeps the division from dividing by zero.
  int saturation = high == 0 ? 0 : static_cast<int>(std::lround(delta * 100 / high));
  int brightness = static_cast<int>(std::lround(high * 100 / 255.0));
  // A hue that rounds up to 360 wraps to 0. For example, red 255, green 0, blue 1 gives about
  // 359.76, which rounds to 360 and ends up as 0.
  return {static_cast<int>(std::lround(hue)) % 360, saturation, brightness};
}

// Uses the hexcone method: h in sixths picks one of six sectors and f is the position inside it. p
// is the lowest component, q is the falling one and t is the rising one.
Rgb hsbToRgb(double hue, double saturation, double brightness) {
  double v = std::clamp(brightness, 0.0, 100.0) / 100 * 255;
  double s = std::clamp(saturation, 0.0, 100.0) / 100;
  // Clamping and then taking fmod maps 360 to 0, so sector is always 0..5 and the default case is
  // sector 5. For example, hue 90, saturation 100, brightness 100 gives sector 1, f 0.5 and q
  // 127.5, so the result is 128, 255, 0.
  double h = std::fmod(std::clamp(hue, 0.0, 360.0), 360.0) / 60;
  int sector = static_cast<int>(h);
  double f = h - sector;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r, g, b;
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  auto round = [](double x) { return static_cast<int>(std::lround(x)); };
  return {round(r), round(g), round(b)};
}

Rgb hsbToRgb(Hsb c) { return hsbToRgb(c.hue, c.saturation, c.brightness); }

// Red is the low byte: red 255, green 5, blue 0 gives 255 + 1280 = 1535.
long colorNumber(Rgb c) { return c.red + 256L * c.green + 65536L * c.blue; }

Rgb colorOfNumber(long n) {
  // Out-of-range numbers are clamped first, so a negative number reads as black and anything above
  // 0xFFFFFF reads as white.
  n = std::clamp(n, 0L, 0xFFFFFFL);
  return {static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF), static_cast<int>((n >> 16) & 0xFF)};
}

std::string GetHexVal(int red, int green, int blue) {
  // Seven bytes hold the six hex digits and the terminator. Clamping each component to 0..255
  // guarantees exactly two digits per component.
  char text[7];
  std::snprintf(text, sizeof text, "%02X%02X%02X", std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                std::clamp(blue, 0, 255));
  return text;
}

bool isValidHue(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  std::size_t end = text.find_last_not_of(' ');
  // Only blanks are trimmed, so an empty or all-blank text is rejected. At most three digits pass,
  // which keeps stoi from overflowing; leading zeros such as "007" are accepted.
  if (start == std::string::npos) return false;
  std::string digits = text.substr(start, end - start + 1);
  if (digits.empty() || digits.size() > 3) return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoi(digits) <= 360;
}

LoaderSetup::ColorTexts colorTextsOf(const std::string& red, const std::string& green, const std::string& blue) {
  return {std::to_string(colorComponent(red)), std::to_string(colorComponent(green)),
          std::to_string(colorComponent(blue))};
}

std::vector<Rgb> safePalette() {
  std::vector<Rgb> colors;
  // Six levels per component, with blue varying fastest, give 6 * 6 * 6 = 216 colours.
  for (int r = 0; r <= 255; r += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int b = 0; b <= 255; b += 51) colors.push_back({r, g, b});
  return colors;
}

std::string customColorsPath() { return platform::applicationFolder() + "\\usercolors.cps"; }

CustomColors readCustomColors(const std::string& windowsPath) {
  CustomColors colors{};
  std::optional<std::string> text = platform::readTextFile(windowsPath);
  if (!text) return colors;
  std::size_t index = 0, start = 0;
  // Reading stops after 225 values or at the end of the text, whichever comes first. Slots not
  // reached keep the zero from value-initialisation.
  while (index < colors.size() && start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    colors[index++] = integerPart(text->substr(start, end - start), 0, 0xFFFFFF);
    // end + 1 steps past the LF. A trailing LF leaves start equal to the size, which ends the loop
    // without an extra zero entry.
    start = end + 1;
  }
  return colors;
}

bool writeCustomColors(const std::string& windowsPath, const CustomColors& colors) {
  std::string text;
  // All 225 slots are written, zeros included, so the file always has 225 lines.
  for (long color : colors) text += std::to_string(color) + "\r\n";
  return platform::writeTextFile(windowsPath, text);
}

}  // namespace corvina
