#include "platform/short_names.h"

#include <gtest/gtest.h>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "shell/file_helpers.h"
#include "testing/temp_folder.h"

using namespace corvina::platform;

namespace {

TEST(ShortNames, WhichNamesFit) {
  for (const char* name : {"LOADER.BIN", "loader.bin", "SysInfo", "A", "12345678.ABC", "A~1.TXT", "x.y"})
    EXPECT_TRUE(fitsShortName(name)) << name;
  for (const char* name : {"loader2.4.bin", "My Backup.bin", "123456789", "a.abcd", "a.", ".bin", "a+b.txt",
                           "Espa\xC3\xB1ol"})
    EXPECT_FALSE(fitsShortName(name)) << name;
}

TEST(ShortNames, AliasesAreNumberedByTheOrderOfTheLongNames) {
  auto aliases = shortAliases({"Program Files", "loader2.4.bin", "loader2.3.bin", "LOADER~1.BIN", "Programs Old",
                               "my song [live].mp3", "a b.txt", ".hidden file", "Canci\xC3\xB3n.mpeg", "keep.txt"});
  EXPECT_EQ(aliases["Program Files"], "PROGRA~1");
  EXPECT_EQ(aliases["Programs Old"], "PROGRA~2");
  // LOADER~1.BIN is a real name there: the aliases go on past it.
  EXPECT_EQ(aliases["loader2.3.bin"], "LOADER~2.BIN");
  EXPECT_EQ(aliases["loader2.4.bin"], "LOADER~3.BIN");
  EXPECT_EQ(aliases["my song [live].mp3"], "MYSONG~1.MP3");
  EXPECT_EQ(aliases["a b.txt"], "AB~1.TXT");
  EXPECT_EQ(aliases[".hidden file"], "HIDDEN~1");
  EXPECT_EQ(aliases["Canci\xC3\xB3n.mpeg"], "CANCI_~1.MPE");
  EXPECT_EQ(aliases.count("keep.txt"), 0u);
  EXPECT_EQ(aliases.count("LOADER~1.BIN"), 0u);

  // Ten names of one basis: the tenth alias keeps five characters.
  std::vector<std::string> many;
  for (int i = 0; i < 10; ++i) many.push_back("Backup copy " + std::to_string(i) + ".bin");
  EXPECT_EQ(shortAliases(many)["Backup copy 9.bin"], "BACKU~10.BIN");
}

class ShortPathTest : public ::testing::Test {
 protected:
  void SetUp() override { setDrives({{'C', folder.path().string(), DRIVE_FIXED}}); }
  corvina::testing::TempFolder folder;
};

TEST_F(ShortPathTest, ShortPathsHaveNoBlanksAndLeadBackToTheSameFile) {
  folder.write("Program Files/My Loaders/loader 2.4.bin", "loader");
  folder.write("Program Files/My Loaders/loader 2.5.bin", "other");
  folder.write("temp/bootpartition.bin", "x");

  std::string shortPath = corvina::GetShortPath("C:\\Program Files\\My Loaders\\loader 2.4.bin");
  EXPECT_EQ(shortPath, "C:\\PROGRA~1\\MYLOAD~1\\LOADER~1.BIN");
  EXPECT_EQ(resolveHostPath(shortPath), (folder.path() / "Program Files/My Loaders/loader 2.4.bin").string());
  EXPECT_EQ(resolveHostPath("c:\\progra~1\\myload~1\\loader~2.bin"),
            (folder.path() / "Program Files/My Loaders/loader 2.5.bin").string());
  EXPECT_TRUE(fileExists("C:\\PROGRA~1\\MYLOAD~1\\LOADER~2.BIN"));
  EXPECT_FALSE(fileExists("C:\\PROGRA~1\\MYLOAD~1\\LOADER~3.BIN"));

  EXPECT_EQ(corvina::GetShortPath("C:\\temp\\bootpartition.bin"), "C:\\temp\\BOOTPA~1.BIN");
  EXPECT_EQ(corvina::GetShortPath("C:\\TEMP\\"), "C:\\temp\\");
  EXPECT_EQ(corvina::GetShortPath("C:\\"), "C:\\");
  EXPECT_EQ(corvina::GetShortPath("C:\\temp\\missing file.bin"), "");
}

}  // namespace
