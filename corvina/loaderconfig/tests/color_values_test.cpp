/*
 * Unit tests for the colour helpers behind the picker: the hex readout, the hue check, HSB and RGB
 * conversion, colour numbers with red in the low byte, the 216-colour safe palette, field texts
 * turned into components, and the custom colours file in the device folder.
 */
#include "loaderconfig/color_values.h"

#include <set>

#include "loader_fixture.h"

namespace corvina::testing {
namespace {

TEST(ColorValues, HexReadoutIsTwoUpperCaseDigitsPerComponent) {
  EXPECT_EQ(GetHexVal(255, 5, 0), "FF0500");
  EXPECT_EQ(GetHexVal(0, 0, 0), "000000");
  // Components above 255 are clamped before formatting, so 300 gives FF.
  EXPECT_EQ(GetHexVal(10, 171, 300), "0AABFF");
}

TEST(ColorValues, HueMustBeAWholeNumberFromZeroTo360) {
  // Blanks around the digits and leading zeros pass. Fractions, exponents, empty text and
  // non-numeric text fail.
  for (const char* bad : {"400", "-1", "12.5", "", "abc", "361", "1e2"}) EXPECT_FALSE(isValidHue(bad)) << bad;
  for (const char* good : {"0", "360", " 12 ", "007"}) EXPECT_TRUE(isValidHue(good)) << good;
}

TEST(ColorValues, HsbAndRgbConvertBothWays) {
  EXPECT_EQ(rgbToHsb({255, 0, 0}), (Hsb{0, 100, 100}));
  EXPECT_EQ(rgbToHsb({0, 0, 255}), (Hsb{240, 100, 100}));
  EXPECT_EQ(rgbToHsb({255, 255, 255}), (Hsb{0, 0, 100}));
  EXPECT_EQ(rgbToHsb({0, 0, 0}), (Hsb{0, 0, 0}));
  EXPECT_EQ(hsbToRgb(Hsb{120, 100, 100}), (Rgb{0, 255, 0}));
  // Hue 360 gives the same red as hue 0.
  EXPECT_EQ(hsbToRgb(Hsb{360, 100, 100}), (Rgb{255, 0, 0}));
  // Whole percentages lose a little: every palette colour comes back within 3.
  for (Rgb c : safePalette()) {
    Rgb back = hsbToRgb(rgbToHsb(c));
    EXPECT_NEAR(back.red, c.red, 3);
    EXPECT_NEAR(back.green, c.green, 3);
    EXPECT_NEAR(back.blue, c.blue, 3);
  }
}

TEST(ColorValues, ColorNumbersAndTheSafePalette) {
  // 1 + 512 + 196608 = 197121.
  EXPECT_EQ(colorNumber({1, 2, 3}), 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(colorOfNumber(colorNumber({255, 5, 0})), (Rgb{255, 5, 0}));
  std::set<long> distinct;
  for (Rgb c : safePalette()) distinct.insert(colorNumber(c));
  EXPECT_EQ(distinct.size(), 216u);
  // Entry 1 is (0, 0, 51).
  EXPECT_EQ(safePalette()[1], (Rgb{0, 0, 51}));
}

TEST(ColorValues, FieldTextsBecomeWholeComponentsOnOk) {
  EXPECT_EQ(colorTextsOf("0", "0", "255"), (LoaderSetup::ColorTexts{"0", "0", "255"}));
  EXPECT_EQ(colorTextsOf("abc", "300", "-5"), (LoaderSetup::ColorTexts{"0", "255", "0"}));
  // " 12.7" drops its blank and fraction to give 12, empty text is 0, and "9x" stops at the x.
  EXPECT_EQ(colorTextsOf(" 12.7", "", "9x"), (LoaderSetup::ColorTexts{"12", "0", "9"}));
}

class CustomColorsTest : public LoaderDeviceTest {};

TEST_F(CustomColorsTest, FileOf225LinesWrittenAndReadBack) {
  // The E: path lands in the fixture's ipod folder.
  const std::string path = "E:\\usercolors.cps";
  CustomColors colors = readCustomColors(path);  // no file: all black
  EXPECT_EQ(colors, CustomColors{});
  colors[0] = 255;
  colors[224] = 0xFFFFFF;
  ASSERT_TRUE(writeCustomColors(path, colors));
  std::string text = bytesOf(ipod / "usercolors.cps");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 225);
  // The first two lines are 255 and 0, each ended by CR LF.
  EXPECT_EQ(text.substr(0, 7), "255\r\n0\r");
  EXPECT_EQ(readCustomColors(path), colors);

  // Blanks around numbers are ignored; a short file or a bad line gives black.
  folder.write("ipod/usercolors.cps", " 65280 \r\nred\n-4\n99999999\n");
  CustomColors read = readCustomColors(path);
  EXPECT_EQ(read[0], 65280);
  EXPECT_EQ(read[1], 0);
  EXPECT_EQ(read[2], 0);
  EXPECT_EQ(read[3], 0xFFFFFF);
  EXPECT_EQ(read[4], 0);
}

}  // namespace
}  // namespace corvina::testing
