/*
 * Tests the 8.3 short-name rules: which names already fit, what alias a long name gets, and how
 * GetShortPath and resolveHostPath turn paths on drive C (mapped to a temporary folder) into
 * aliases and back. Aliases in these expectations are two upper-case letters from the name, four
 * hex characters, "~" and a number, then at most three extension letters.
 */
#include "platform/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "program/file_helpers.h"
#include "testing/temp_folder.h"

using namespace corvina::platform;

namespace {

TEST(ShortNames, WhichNamesFit) {
  for (const char* name : {"LOADER.BIN", "loader.bin", "SysInfo", "A", "12345678.ABC", "A~1.TXT", "x.y"})
    EXPECT_TRUE(fitsShortName(name)) << name;
  // Too long a base or extension, a second dot, an empty base or extension, a blank, '+' or a
  // non-ASCII byte each keep a name from fitting.
  for (const char* name : {"loader2.4.bin", "My Backup.bin", "123456789", "a.abcd", "a.", ".bin", "a+b.txt",
                           "Espa\xC3\xB1ol"})
    EXPECT_FALSE(fitsShortName(name)) << name;
}

TEST(ShortNames, AliasesAreTwoLettersAHashAndTheExtension) {
  // Blanks, brackets and a leading dot are skipped when taking the two letters ("a b.txt" gives
  // AB, ".hidden file" gives HI), and "mpeg" is cut to MPE.
  auto aliases = shortAliases({"Program Files", "Programs Old", "loader2.4.bin", "my song [live].mp3", "a b.txt",
                               ".hidden file", "Canci\xC3\xB3n.mpeg", "keep.txt"});
  EXPECT_EQ(aliases["Program Files"], "PRCAA6~1");
  EXPECT_EQ(aliases["Programs Old"], "PRD67D~1");
  EXPECT_EQ(aliases["loader2.4.bin"], "LOFF18~1.BIN");
  EXPECT_EQ(aliases["my song [live].mp3"], "MY3D7F~1.MP3");
  EXPECT_EQ(aliases["a b.txt"], "AB6C55~1.TXT");
  EXPECT_EQ(aliases[".hidden file"], "HIE924~1");
  EXPECT_EQ(aliases["Canci\xC3\xB3n.mpeg"], "CA0D72~1.MPE");
  // A name that already fits gets no alias at all.
  EXPECT_EQ(aliases.count("keep.txt"), 0u);
  for (const auto& [name, alias] : aliases) EXPECT_TRUE(fitsShortName(alias)) << alias;
}

// An alias must not depend on the other names in the folder, or a path handed out earlier would
// stop resolving once files are added.
TEST(ShortNames, ANamesAliasStaysWhileOtherNamesComeAndGo) {
  std::vector<std::string> folder = {"corvina-test-abc123"};
  std::string alone = shortAliases(folder)["corvina-test-abc123"];
  for (int i = 0; i < 50; ++i) folder.push_back("corvina-test-" + std::to_string(i));
  EXPECT_EQ(shortAliases(folder)["corvina-test-abc123"], alone);

  // Two names that meet on one alias are numbered by their long names; a
  // real name that already reads like an alias is passed over.
  auto crowded = shortAliases({"Backup copy 263.bin", "Backup copy 133.bin", "BA2CCD~2.BIN"});
  // Both long names share the stem BA2CCD; sorted by long name, "133" comes first and takes ~1, ~2
  // is held by the real file, so "263" takes ~3.
  EXPECT_EQ(crowded["Backup copy 133.bin"], "BA2CCD~1.BIN");
  EXPECT_EQ(crowded["Backup copy 263.bin"], "BA2CCD~3.BIN");
}

class ShortPathTest : public ::testing::Test {
 protected:
  // Maps drive C to the temporary folder as a fixed drive before each test.
  void SetUp() override { setDrives({{'C', folder.path().string(), DRIVE_FIXED}}); }
  corvina::testing::TempFolder folder;
};

TEST_F(ShortPathTest, ShortPathsHaveNoBlanksAndLeadBackToTheSameFile) {
  folder.write("Program Files/My Loaders/loader 2.4.bin", "loader");
  folder.write("Program Files/My Loaders/loader 2.5.bin", "other");
  folder.write("temp/bootpartition.bin", "x");

  std::string shortPath = corvina::GetShortPath("C:\\Program Files\\My Loaders\\loader 2.4.bin");
  EXPECT_EQ(shortPath.find(' '), std::string::npos) << shortPath;
  // Twelve characters: "C:\", the eight-character alias of "Program Files", and the backslash
  // after it.
  EXPECT_EQ(shortPath.substr(0, 12), "C:\\PRCAA6~1\\");
  EXPECT_EQ(resolveHostPath(shortPath), (folder.path() / "Program Files/My Loaders/loader 2.4.bin").string());
  std::string other = corvina::GetShortPath("C:\\Program Files\\My Loaders\\loader 2.5.bin");
  EXPECT_NE(other, shortPath);
  std::string lower = other;
  // Lower-casing the whole alias path checks that aliases are matched without regard to case.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_EQ(resolveHostPath(lower), (folder.path() / "Program Files/My Loaders/loader 2.5.bin").string());
  EXPECT_TRUE(fileExists(other));
  // Replaces the last five characters "1.BIN" with "2.BIN"; the ~2 form of that stem names no file
  // here.
  EXPECT_FALSE(fileExists(other.substr(0, other.size() - 5) + "2.BIN"));  // ~2: no such alias

  std::string bootShort = corvina::GetShortPath("C:\\temp\\bootpartition.bin");
  // "temp" already fits and is kept as it is, while "bootpartition.bin" has a nine-letter base and
  // so gets an alias starting with BO.
  EXPECT_EQ(bootShort.substr(0, 10), "C:\\temp\\BO");
  EXPECT_EQ(bootShort.substr(bootShort.size() - 6), "~1.BIN");
  // The path comes back in the folder's spelling on disk, trailing backslash kept.
  EXPECT_EQ(corvina::GetShortPath("C:\\TEMP\\"), "C:\\temp\\");
  EXPECT_EQ(corvina::GetShortPath("C:\\"), "C:\\");
  // A path to a file that does not exist has no short form and gives an empty string.
  EXPECT_EQ(corvina::GetShortPath("C:\\temp\\missing file.bin"), "");
}

}  // namespace
