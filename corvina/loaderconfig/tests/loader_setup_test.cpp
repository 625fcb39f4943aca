/*
 * Tests LoaderSetup's reading, tidying and writing of loader.cfg on a fake iPod. Each read line is
 * checked for the single entry it yields and the preview calls it makes, and tidying for exactly
 * which blanks it strips. Writing is checked for its exact bytes and for keeping the old file when
 * any file step fails. The missing-file path is checked for the dialogs its Yes, No and Cancel
 * answers lead to.
 */
#include "loaderconfig/loader_setup.h"

#include "loader_fixture.h"
#include "platform/file_faults.h"
#include "testing/file_fault.h"

namespace corvina::testing {
namespace {

using LoaderSetup::ColorTexts;
using platform::MsgAnswer;
using Calls = std::vector<std::string>;

class LoaderSetupTest : public LoaderDeviceTest {
 protected:
  // Writes the text as the device's loader.cfg and reads it back through "E:\\loader.cfg", so the
  // drive mapping is exercised every time.
  LoaderEntries read(const std::string& fileText) {
    folder.write("ipod/loader.cfg", fileText);
    LoaderEntries entries;
    LoaderSetup::readLoaderCfg("E:\\loader.cfg", entries, preview);
    return entries;
  }
};

TEST_F(LoaderSetupTest, EachLineGivesAtMostOneEntryAndItsPreviewCalls) {
  struct Case {
    std::string line;
    LoaderEntries entries;  // as read, before tidying
    Calls calls;
  };
  // A comment line keeps its whole text plus CRLF as the name, with empty separator and value.
  // Only the exact names "timeout" or "timeout " start the countdown. default truncates 2.9 to 2
  // and turns non-numbers into 0. A bare "bg_color" adds no entry but still sends a black colour.
  const Case cases[] = {
      {"Apple OS @ ramimg", {{"Apple OS ", "@", " ramimg"}}, {"addLoaderItem(Apple OS )"}},
      {"timeout = 5", {{"timeout ", "=", " 5"}}, {"changeTimer( 5)"}},
      {"timeout  = 5", {{"timeout  ", "=", " 5"}}, {}},  // two blanks: not the countdown
      {"Timeout=5", {{"Timeout", "=", "5"}}, {}},         // names match with case
      {"default = 2.9", {{"default ", "=", " 2.9"}}, {"setDefault(2)"}},
      {"default=two", {{"default", "=", "two"}}, {"setDefault(0)"}},
      {"# my menu", {{"# my menu\r\n", "", ""}}, {}},
      {"bg_color=(10,20,30)", {{"bg_color", "=", "(10,20,30)"}}, {"changeBgColor(10,20,30)"}},
      {"bg_color = ( 0, 0, 255 )", {{"bg_color ", "=", " ( 0, 0, 255 )"}}, {"changeBgColor(0,0,255)"}},
      {"hilight_color = (1,2,3)", {{"hilight_color ", "=", " (1,2,3)"}}, {"changeHiColor(1,2,3)"}},
      {"words without a separator", {}, {}},
      {"", {}, {}},
      // The first separator or "#" decides; the rest of the line is its value.
      {"a=b@c", {{"a", "=", "b@c"}}, {}},
      {"Linux @ (hd0,1)/kernel.bin # mine", {{"Linux ", "@", " (hd0,1)/kernel.bin # mine"}}, {"addLoaderItem(Linux )"}},
      {"# old @ entry = x", {{"# old @ entry = x\r\n", "", ""}}, {}},
      // Colour keys count wherever they stand, even in a comment.
      {"# bg_color=(1,2,3)", {{"# bg_color=(1,2,3)\r\n", "", ""}}, {"changeBgColor(1,2,3)"}},
      // Texts that are no colour: clamped, missing parts 0, extra parts ignored.
      {"bg_color=(300,x,)", {{"bg_color", "=", "(300,x,)"}}, {"changeBgColor(255,0,0)"}},
      {"hilight_color=(-4,5,6,7)", {{"hilight_color", "=", "(-4,5,6,7)"}}, {"changeHiColor(0,5,6)"}},
      {"bg_color", {}, {"changeBgColor(0,0,0)"}},
  };
  for (const Case& c : cases) {
    preview.calls.clear();
    // Every case line gets CRLF appended, which is why comment names end in "\r\n".
    EXPECT_EQ(read(c.line + "\r\n"), c.entries) << c.line;
    EXPECT_EQ(preview.calls, c.calls) << c.line;
  }
}

TEST_F(LoaderSetupTest, ColorTextsAreStoredAsTheyStandInTheFile) {
  // Stored parts lose their blanks but are not clamped: "300" and "x" stay as text, and the fourth
  // part is dropped.
  read("bg_color=(10,20,30)\r\nhilight_color = ( 0, x ,300 , 9)\r\n");
  EXPECT_EQ(LoaderSetup::bgColor, (ColorTexts{"10", "20", "30"}));
  EXPECT_EQ(LoaderSetup::hilightColor, (ColorTexts{"0", "x", "300"}));
  // A missing third part is stored as an empty text, not "0".
  EXPECT_EQ(LoaderSetup::parseColor("==(7,8)"), (ColorTexts{"7", "8", ""}));
}

TEST_F(LoaderSetupTest, LinesEndingInLfOrCrAloneReadLikeCrLfLines) {
  const LoaderEntries expected{{"Apple OS", "@", "ramimg"}, {"# c\r\n", "", ""}, {"timeout", "=", "3"}};
  EXPECT_EQ(read("Apple OS@ramimg\r\n# c\r\ntimeout=3\r\n"), expected);
  EXPECT_EQ(read("Apple OS@ramimg\n# c\ntimeout=3\n"), expected);
  // The CR-only text has no line ending after its last line, and that line is still read.
  EXPECT_EQ(read("Apple OS@ramimg\r# c\rtimeout=3"), expected);
}

TEST_F(LoaderSetupTest, TidyTakesUpToTenBlanksOffNamesAndValues) {
  LoaderEntries entries{{"Apple OS ", "@", " ramimg "},
                        {"  lead", "=", std::string(12, ' ') + "v" + std::string(12, ' ')},
                        {"# c  \r\n", "", ""}};
  LoaderSetup::tidyLoaderEntries(entries);
  // Ten blanks come off each side of the value, so 12 leave "  v  ". Leading blanks on a name
  // stay, and comment rows are untouched.
  EXPECT_EQ(entries, (LoaderEntries{{"Apple OS", "@", "ramimg"}, {"  lead", "=", "  v  "}, {"# c  \r\n", "", ""}}));
}

// The file holds every kind of line: a comment, "@" and "=" entries, a line with no separator, an
// empty line, and a name with a Windows-1252 byte.
TEST_F(LoaderSetupTest, ReadTidyWriteRoundTripOfEveryKindOfLine) {
  LoaderEntries entries = read(
      "# boot menu\r\nApple OS @ ramimg\r\niPodLinux@(hd0,1)/kernel.bin\r\nnot an entry\r\n\r\n"
      "timeout = 5\r\ndefault=2\r\nbg_color = (0,0,0)\r\nhilight_color=(0,0,255)\r\nbg_gradient = 1\r\n"
      "Caf\xe9 @ ramimg\r\n");
  LoaderSetup::tidyLoaderEntries(entries);
  EXPECT_EQ(entries.back(), (LoaderEntry{"Caf\u00e9", "@", "ramimg"}));  // code page in, UTF-8 inside
  ASSERT_TRUE(LoaderSetup::writeLoaderCfg(entries));
  // The comment row's own CRLF plus the written one give the empty line; "not an entry" and the
  // empty input line are gone; "é" is written back as the single byte 0xE9.
  const std::string written =
      "# boot menu\r\n\r\nApple OS@ramimg\r\niPodLinux@(hd0,1)/kernel.bin\r\ntimeout=5\r\ndefault=2\r\n"
      "bg_color=(0,0,0)\r\nhilight_color=(0,0,255)\r\nbg_gradient=1\r\nCaf\xe9@ramimg\r\n";
  EXPECT_EQ(bytesOf(deviceCfg()), written);
  // Read again, the list is the same: the empty line after a comment adds nothing.
  LoaderEntries again = read(written);
  LoaderSetup::tidyLoaderEntries(again);
  EXPECT_EQ(again, entries);
}

// 152 entries give 152 line endings. An entry with an empty name is written as just "@nameless".
TEST_F(LoaderSetupTest, EveryEntryIsWrittenHoweverManyAndWhateverTheirNames) {
  LoaderEntries entries;
  for (int i = 0; i < 150; ++i) LoaderSetup::addLoaderEntry(entries, "item" + std::to_string(i), "@", "ramimg");
  LoaderSetup::addLoaderEntry(entries, "", "@", "nameless");
  LoaderSetup::addLoaderEntry(entries, "last", "=", "1");
  ASSERT_TRUE(LoaderSetup::writeLoaderCfg(entries));
  std::string text = bytesOf(deviceCfg());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 152);
  EXPECT_NE(text.find("item149@ramimg\r\n@nameless\r\nlast=1\r\n"), std::string::npos);

  // An empty list still writes a file, and it is empty.
  ASSERT_TRUE(LoaderSetup::writeLoaderCfg({}));
  EXPECT_EQ(bytesOf(deviceCfg()), "");
}

TEST_F(LoaderSetupTest, AWriteInterruptedAtAnyStepKeepsTheOldFile) {
  const std::string old = "Apple OS@ramimg\r\n";
  for (platform::FileStep step :
       {platform::FileStep::Open, platform::FileStep::Write, platform::FileStep::Flush, platform::FileStep::Rename}) {
    folder.write("ipod/loader.cfg", old);
    dialogs.expectMessage("loader.cfg could not be written to the iPod");
    {
      // The fault lasts only for this scope, so the check after the loop runs with no fault.
      FileFault fault(step);
      EXPECT_FALSE(LoaderSetup::writeLoaderCfg({{"Sleep", "@", "standby"}}));
    }
    dialogs.verifyAllShown();
    EXPECT_EQ(bytesOf(deviceCfg()), old) << static_cast<int>(step);
    // The folder holds only iPod_Control and loader.cfg, so no temporary file survives a failed
    // step.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ipod), {}), 2) << "no file left beside it";
  }
  EXPECT_TRUE(LoaderSetup::writeLoaderCfg({{"Sleep", "@", "standby"}}));
  EXPECT_EQ(bytesOf(deviceCfg()), "Sleep@standby\r\n");
}

// Answering No creates an empty loader.cfg on the device, fills the list with the default entries
// and sends no preview calls.
TEST_F(LoaderSetupTest, MissingFileAnsweredNoMakesAnEmptyFileAndTheDefaultEntries) {
  dialogs.expectMessage("Do you have a loader.cfg?\r\nSelect No to make one", MsgAnswer::No);
  LoaderEntries entries;
  LoaderSetup::readLoaderCfg("E:\\loader.cfg", entries, preview);
  dialogs.verifyAllShown();
  EXPECT_EQ(dialogs.shown()[0].buttons, platform::MsgButtons::YesNoCancel);
  EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::None);
  EXPECT_EQ(dialogs.shown()[0].title, "Corvina");
  EXPECT_EQ(entries, LoaderSetup::defaultEntries());
  EXPECT_EQ(entries[1], (LoaderEntry{"iPodLinux", "@", "(hd0,1)/kernel.bin"}));
  EXPECT_TRUE(preview.calls.empty());
  ASSERT_TRUE(std::filesystem::exists(deviceCfg()));
  EXPECT_EQ(bytesOf(deviceCfg()), "");
}

// Yes opens a file dialog. The picked C: path maps onto the temporary c folder, and its lines are
// read untidied.
TEST_F(LoaderSetupTest, MissingFileAnsweredYesReadsThePickedFileAndCancelReadsNothing) {
  folder.write("c/menus/mine.cfg", "Sleep @ standby\r\n");
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::Yes);
  dialogs.expectOpenFile("C:\\menus\\mine.cfg");
  LoaderEntries entries;
  LoaderSetup::readLoaderCfg("E:\\loader.cfg", entries, preview);
  EXPECT_EQ(entries, (LoaderEntries{{"Sleep ", "@", " standby"}}));
  EXPECT_EQ(dialogs.shown()[1].title, "Select File To Open");

  entries.clear();
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::Yes);
  // A cancelled open dialog reads nothing, and a Cancel answer does the same. Neither creates the
  // device file.
  dialogs.expectOpenFile("");  // the open dialog cancelled
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::Cancel);
  LoaderSetup::readLoaderCfg("E:\\loader.cfg", entries, preview);
  LoaderSetup::readLoaderCfg("E:\\loader.cfg", entries, preview);
  dialogs.verifyAllShown();
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(std::filesystem::exists(deviceCfg()));
}

// When the picked file is missing, a message naming its path is shown and the list stays empty.
TEST_F(LoaderSetupTest, APickedFileThatCannotBeReadIsReported) {
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::Yes);
  dialogs.expectOpenFile("C:\\gone.cfg");
  dialogs.expectMessage("C:\\gone.cfg could not be read");
  LoaderEntries entries;
  LoaderSetup::readLoaderCfg("E:\\loader.cfg", entries, preview);
  dialogs.verifyAllShown();
  EXPECT_TRUE(entries.empty());
}

// With no iPod drive known yet, answering No reads the device's existing file and leaves its bytes
// as they were.
TEST_F(LoaderSetupTest, MissingCommandLineFileAnsweredNoKeepsAndReadsTheDevicesFile) {
  app().ipodDrive.clear();  // named on the command line, before detection
  folder.write("ipod/loader.cfg", "Sleep @ standby\r\n");
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::No);
  LoaderEntries entries;
  LoaderSetup::readLoaderCfg("C:\\x\\missing.cfg", entries, preview);
  dialogs.verifyAllShown();
  EXPECT_EQ(entries, (LoaderEntries{{"Sleep ", "@", " standby"}}));
  EXPECT_EQ(bytesOf(deviceCfg()), "Sleep @ standby\r\n");

  // Without an iPod attached there is nothing to keep or make: the defaults.
  platform::setDrives({{'C', (folder.path() / "c").string(), platform::DRIVE_FIXED}});
  dialogs.expectMessage("Do you have a loader.cfg?", MsgAnswer::No);
  entries.clear();
  LoaderSetup::readLoaderCfg("C:\\x\\missing.cfg", entries, preview);
  EXPECT_EQ(entries, LoaderSetup::defaultEntries());
}

}  // namespace
}  // namespace corvina::testing
