// The colour picker's arithmetic and files, apart from its window: RGB and
// HSB, colour numbers, the hex readout, the palettes and usercolors.cps.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "loaderconfig/loader_setup.h"
#include "loaderconfig/preview_model.h"

namespace corvina {

// Hue 0..360, saturation and brightness 0..100 (percent).
struct Hsb {
  int hue, saturation, brightness;
  bool operator==(const Hsb&) const = default;
};

Hsb rgbToHsb(Rgb color);
Rgb hsbToRgb(Hsb color);
// The same with fractional components, for drawing the field and its bar.
Rgb hsbToRgb(double hue, double saturation, double brightness);

// red + 256 * green + 65536 * blue
long colorNumber(Rgb color);
Rgb colorOfNumber(long number);

// "FF0500" for 255, 5, 0.
std::string GetHexVal(int red, int green, int blue);

// The hue field's rule: a whole number from 0 to 360.
bool isValidHue(const std::string& text);
inline constexpr const char* kHueMessage = "Enter an Integer Value Between 0 and 360";

// The field texts as the colour written back on OK: each component a whole
// number from 0 to 255 (text that is no number counts as 0).
LoaderSetup::ColorTexts colorTextsOf(const std::string& red, const std::string& green, const std::string& blue);

// Every combination of the levels 0, 51, ..., 255.
std::vector<Rgb> safePalette();

constexpr int kCustomColors = 225;
using CustomColors = std::array<long, kCustomColors>;

// The application folder's "usercolors.cps".
std::string customColorsPath();
// One colour number a line; a missing or short file leaves black, and a line
// that is no colour number counts as black too.
CustomColors readCustomColors(const std::string& windowsPath);
bool writeCustomColors(const std::string& windowsPath, const CustomColors& colors);

}  // namespace corvina
