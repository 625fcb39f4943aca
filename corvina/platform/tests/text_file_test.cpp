/*
 * Tests the Windows-1252 conversions and the text-file functions against drive E, mapped to a
 * temporary folder. Writes go through writeTextFile, which replaces a file by way of a temporary
 * file and a rename; FileFault makes one chosen step fail so each failure path can be checked for
 * leaving the old content and no temporary file behind.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "testing/file_fault.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace corvina::platform;
using corvina::testing::FileFault;

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // Maps drive E to the temporary folder as a removable drive before each test.
  void SetUp() override { setDrives({{'E', folder.path().string(), DRIVE_REMOVABLE}}); }
  // Reads a file's raw bytes straight from the host folder, bypassing the code-page conversion
  // under test.
  std::string bytesOf(const std::string& relative) {
    std::ifstream in(folder.path() / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Nothing but the given names in the folder: no temporary file left over.
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  corvina::testing::TempFolder folder;
};

TEST(Windows1252, ConvertsBothWaysAndReplacesWhatTheCodePageLacks) {
  // ñ, €, the em dash and œ each become their single Windows-1252 byte: 0xF1, 0x80, 0x97 and 0x9C.
  EXPECT_EQ(toWindows1252("Espa\xC3\xB1ol \xE2\x82\xAC \xE2\x80\x94 \xC5\x93"), "Espa\xF1ol \x80 \x97 \x9C");
  EXPECT_EQ(toWindows1252("\xE6\x97\xA5 \xF0\x9F\x8E\xB5 x"), "? ? x");  // CJK and an emoji
  EXPECT_EQ(toWindows1252("a\xFF" "b\xC3"), "a?b?");                     // not UTF-8 at all
  // C0 AF decodes to 0x2F, below the two-byte minimum 0x80, so only C0 is consumed as '?'; AF is
  // no lead byte and gives a second '?'.
  EXPECT_EQ(toWindows1252("\xC0\xAF"), "??");                             // overlong form of '/'
  EXPECT_EQ(fromWindows1252("Posici\xF3n \x80\x85"), "Posici\xC3\xB3n \xE2\x82\xAC\xE2\x80\xA6");
  std::string every;
  // Every byte from 1 to 255, the five the code page leaves undefined included, must survive the
  // round trip through UTF-8.
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_EQ(toWindows1252(fromWindows1252(every)), every);
}

TEST_F(TextFileTest, WritesCodePageBytesWithTheCallersLineEndsAndReadsThemBack) {
  std::string text = "Canci\xC3\xB3n\r\nsecond\nthird\r\n";
  ASSERT_TRUE(writeTextFile("E:\\loader.cfg", text));
  EXPECT_EQ(bytesOf("loader.cfg"), "Canci\xF3n\r\nsecond\nthird\r\n");
  // The file is read back through an upper-case name and its text must match the UTF-8 written.
  EXPECT_EQ(readTextFile("E:\\LOADER.CFG"), text);
  EXPECT_FALSE(readTextFile("E:\\missing.cfg").has_value());
  // 23 bytes on disk: "Canci", the single byte 0xF3 and "n" with CR LF make 9, "second\n" makes 7,
  // and "third\r\n" makes 7.
  EXPECT_EQ(fileLength("E:\\loader.cfg"), 23);
  EXPECT_EQ(fileLength("E:\\missing.cfg"), -1);
  // A drive's root is a folder, not a file, so it has no length.
  EXPECT_EQ(fileLength("E:\\"), -1);

  // Rewriting replaces the content of the file under its existing name.
  ASSERT_TRUE(writeTextFile("E:\\Loader.CFG", "new\r\n"));
  // The rename lands on the existing host name, so the different case of the new name does not
  // create a second file.
  EXPECT_EQ(names(), (std::vector<std::string>{"loader.cfg"}));
  EXPECT_EQ(bytesOf("loader.cfg"), "new\r\n");
}

TEST_F(TextFileTest, AFailingStepKeepsTheOldFileAndLeavesNoTemporaryFile) {
  folder.write("start", "old\r\n");
  // 200 KiB is written in 64 KiB blocks: 64, 64, 64 and 8, so four writes, and the second one can
  // be made to fail.
  std::string big(200 * 1024, 'x');  // several blocks: the second write can fail
  struct Case {
    FileStep step;
    int nth;
  } cases[] = {{FileStep::Open, 1}, {FileStep::Write, 1}, {FileStep::Write, 2}, {FileStep::Flush, 1},
               {FileStep::Rename, 1}};
  for (const Case& c : cases) {
    FileFault fault(c.step, c.nth);
    std::string error;
    EXPECT_FALSE(writeTextFile("E:\\start", big, &error)) << static_cast<int>(c.step) << " " << c.nth;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytesOf("start"), "old\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"start"}));
  }
  // A fault further on than the steps of one write does not fire.
  {
    // With only four writes per call, a fault on the fifth is never reached.
    FileFault later(FileStep::Write, 5);
    EXPECT_TRUE(writeTextFile("E:\\start", big));
  }
  EXPECT_EQ(fileLength("E:\\start"), static_cast<long long>(big.size()));
}

TEST_F(TextFileTest, RefusesPathsThatCannotBeWritten) {
  std::string error;
  EXPECT_FALSE(writeTextFile("E:\\no\\such\\folder.txt", "x", &error));
  EXPECT_EQ(error, "Path not found");
  // '?' is not allowed in a Windows file name, which is reported differently from a missing
  // folder.
  EXPECT_FALSE(writeTextFile("E:\\a?b.txt", "x", &error));
  EXPECT_EQ(error, "Bad file name or number");
  // Q is not mapped, so the write must fail.
  EXPECT_FALSE(writeTextFile("Q:\\x.txt", "x", &error));
  folder.mkdir("dir");
  // A folder cannot be replaced by a file; the folder stays and no temporary file is left.
  EXPECT_FALSE(writeTextFile("E:\\dir", "x", &error));
  EXPECT_EQ(names(), (std::vector<std::string>{"dir"}));
}

}  // namespace
