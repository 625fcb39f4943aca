/*
 * Runs findSysinfo against a SysInfo file written into a temporary folder that is mapped as
 * removable drive E:, with scripted dialog answers and an observer for program end. The fixture
 * replaces the make-sysinfo action with a recorder that stores the generation at the moment of
 * each call. The tests cover the model-character table, how the boardHwSwInterfaceRev line is
 * found and read, and the Yes/No prompts for a missing or invalid file.
 */
#include "device/sysinfo.h"

#include <gtest/gtest.h>

#include "platform/drives.h"
#include "program/app_state.h"
#include "testing/program_end.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

using namespace corvina;
using namespace corvina::platform;

namespace {

// These are the exact prompt texts the scripted dialogs expect, so any change to the wording in
// findSysinfo must be made here as well.
const char* kMissing = "you do not have a sysinfo, would you like to make one?";
const char* kInvalid = "you do not have a valid sysinfo, would you like to make one?";

class SysinfoTest : public ::testing::Test {
 protected:
  // Every test starts with E: pointing at the empty temp folder and no known generation. The
  // recorder lets tests check how often the action ran and what the generation was at that time.
  void SetUp() override {
    setDrives({{'E', folder.path().string(), DRIVE_REMOVABLE}});
    app().ipodDrive = "E:";
    app().ipodGeneration = "";
    setMakeSysinfoAction([this] { makeCalls.push_back(app().ipodGeneration); });
  }
  // The action is cleared because its lambda captures this and must not be called once the fixture
  // is gone.
  void TearDown() override { setMakeSysinfoAction(nullptr); }

  void writeSysinfo(const std::string& text) { folder.write("iPod_Control/Device/SysInfo", text); }
  // The observer is reset first so that an end caused by an earlier call in the same test is not
  // counted again. "ended" stands in for the result whenever the program was ended.
  std::string find() {
    endObserver.reset();
    std::string word = findSysinfo();
    return endObserver.ended() ? "ended" : word;
  }

  corvina::testing::TempFolder folder;
  corvina::testing::ScriptedDialogs dialogs;
  corvina::testing::ObserveProgramEnd endObserver;
  std::vector<std::string> makeCalls;
};

// Only these uppercase letters and digits map to a generation, and both 4 and 7 give mini.
// Lowercase b and c, 8, A and the empty string give an empty word.
TEST(ModelTable, EveryModelCharacter) {
  const std::pair<const char*, const char*> table[] = {
      {"B", "video"}, {"C", "nano"}, {"6", "color"}, {"5", "4g"}, {"7", "mini"}, {"4", "mini"},
      {"3", "3g"},    {"2", "2g"},   {"1", "1g"},    {"b", ""},   {"c", ""},     {"8", ""},
      {"", ""},       {"A", ""}};
  for (const auto& [model, word] : table) EXPECT_EQ(generationOfModel(model), word) << model;
}

// The model character is the fourth character after "0x". For 0x000B0005 that is B, which gives
// video; for 0x00040013 it is 4, which gives mini.
TEST_F(SysinfoTest, ReadsTheGenerationFromTheModelCharacter) {
  struct Case {
    const char* value;
    const char* word;
  } cases[] = {{"0x000B0005", "video"}, {"0x00060000", "color"}, {"0x00040013", "mini"},
               {"0x00070002", "mini"},  {"0x000C0005", "nano"},  {"0x00010001", "1g"}};
  for (const Case& c : cases) {
    writeSysinfo(std::string("pszSerialNumber: 8K1234\nboardHwSwInterfaceRev: ") + c.value + "\nbuildID: 0x0\n");
    EXPECT_EQ(find(), c.word) << c.value;
  }
  // A valid file never prompts.
  EXPECT_TRUE(dialogs.shown().empty());
}

// The last matching line wins: 5 would give 4g, but the later B gives video. A CR before each LF
// does not disturb the read.
TEST_F(SysinfoTest, LaterKeyOverridesAndCrLfFilesWork) {
  writeSysinfo("boardHwSwInterfaceRev: 0x00050000\r\nboardHwSwInterfaceRev: 0x000B0005\r\n");
  EXPECT_EQ(find(), "video");
}

// The key must match case exactly and needs a blank after the colon. An empty file counts like a
// file without the key, which gives an empty word and no prompt.
TEST_F(SysinfoTest, KeyInOtherCaseOrWithoutBlankIsNotFound) {
  for (const char* text : {"boardhwswinterfacerev: 0x000B0005\n", "boardHwSwInterfaceRev:0x000B0005\n", ""}) {
    writeSysinfo(text);
    EXPECT_EQ(find(), "") << text;
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

// Lowercase b is not in the model table, so the file counts as invalid. Answering Yes runs the
// make action once with the generation already set to "blank", and find returns "Bad Sysinfo".
TEST_F(SysinfoTest, UnknownModelAsksAndYesRunsTheMakeAction) {
  writeSysinfo("boardHwSwInterfaceRev: 0x000b0005\n");
  dialogs.expectMessage(kInvalid, MsgAnswer::Yes);
  EXPECT_EQ(find(), "Bad Sysinfo");
  EXPECT_EQ(makeCalls, (std::vector<std::string>{"blank"}));
  EXPECT_EQ(dialogs.shown()[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::None);
  dialogs.verifyAllShown();
}

TEST_F(SysinfoTest, ShortValueTakesTheNextCharacterAndEachBadKeyAsksAgain) {
  // A short value puts the line end or the next line's first character at
  // the model position.
  writeSysinfo("boardHwSwInterfaceRev: 0x\nX\nboardHwSwInterfaceRev: 0x00\n");
  // Each bad key line raises its own invalid prompt. With both answered Yes the action runs twice,
  // and the result stays Bad Sysinfo.
  dialogs.expectMessage(kInvalid, MsgAnswer::Yes);
  dialogs.expectMessage(kInvalid, MsgAnswer::Yes);
  EXPECT_EQ(find(), "Bad Sysinfo");
  EXPECT_EQ(makeCalls.size(), 2u);
  dialogs.verifyAllShown();
}

// The invalid first line still prompts, but the valid later line replaces the result, giving 3g.
TEST_F(SysinfoTest, ABadKeyFollowedByAGoodOneGivesTheGoodOne) {
  writeSysinfo("boardHwSwInterfaceRev: 0x000z0000\nboardHwSwInterfaceRev: 0x00030000\n");
  dialogs.expectMessage(kInvalid, MsgAnswer::Yes);
  EXPECT_EQ(find(), "3g");
  dialogs.verifyAllShown();
}

// For a missing file, Yes runs the make action with the generation set to blank and returns an
// empty word. No ends the program with code 1 and does not run the action again.
TEST_F(SysinfoTest, MissingFileAsksYesMakesNoEnds) {
  dialogs.expectMessage(kMissing, MsgAnswer::Yes);
  EXPECT_EQ(find(), "");
  EXPECT_EQ(app().ipodGeneration, "blank");
  EXPECT_EQ(makeCalls, (std::vector<std::string>{"blank"}));

  dialogs.expectMessage(kMissing, MsgAnswer::No);
  EXPECT_EQ(find(), "ended");
  EXPECT_EQ(endObserver.exitCode(), 1);  // as when no iPod is found
  EXPECT_EQ(makeCalls.size(), 1u);
  dialogs.verifyAllShown();
}

// The lowercase c on the first line is invalid. Answering No ends the program, and "ended" is
// returned even though a valid line follows; nothing is made.
TEST_F(SysinfoTest, InvalidAnsweredNoEnds) {
  writeSysinfo("boardHwSwInterfaceRev: 0x000c0005\nboardHwSwInterfaceRev: 0x000B0005\n");
  dialogs.expectMessage(kInvalid, MsgAnswer::No);
  EXPECT_EQ(find(), "ended");
  EXPECT_EQ(endObserver.exitCode(), 1);
  EXPECT_TRUE(makeCalls.empty());
  dialogs.verifyAllShown();
}

}  // namespace
