/*
 * Table-driven test of checkCommands. Each case runs with fresh scripted dialogs and records which
 * callback fired with which path. When a message is expected, it also checks that message's title
 * and buttons.
 */
#include "program/check_commands.h"

#include <gtest/gtest.h>

#include "testing/scripted_dialogs.h"

namespace corvina::testing {
namespace {

using platform::MsgAnswer;

TEST(CheckCommands, ActsOnTheExtensionInAnyCase) {
  struct Case {
    std::string path;
    const char* message;  // expected message part, or nullptr
    MsgAnswer answer;
    std::vector<std::string> actions;
  };
  const char* kBin = "This will install your selected loader file. Would you like to contunue?";
  // The cases cover upper- and lower-case extensions, both answers to the install question, an
  // unsupported extension, the five-character minimum and an empty path.
  const Case cases[] = {
      {"C:\\x\\LOADER.CFG", nullptr, {}, {"open C:\\x\\LOADER.CFG"}},
      {"C:\\x\\a.bin", kBin, MsgAnswer::No, {}},
      {"C:\\x\\a.BIN", kBin, MsgAnswer::Yes, {"install C:\\x\\a.BIN"}},
      {"C:\\x\\notes.txt", "This is not a supported command.", MsgAnswer::OK, {}},
      {"a.cfg", nullptr, {}, {"open a.cfg"}},
      {".cfg", nullptr, {}, {}},  // shorter than five characters
      {"", nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    if (c.message) dialogs.expectMessage(c.message, c.answer);
    std::vector<std::string> actions;
    checkCommands(c.path, {[&](const std::string& p) { actions.push_back("open " + p); },
                           [&](const std::string& p) { actions.push_back("install " + p); }});
    dialogs.verifyAllShown();
    EXPECT_EQ(actions, c.actions) << c.path;
    // This compares pointers, so only rows built with kBin itself take this branch; the refusal
    // row goes to the next one.
    if (c.message == kBin) {
      EXPECT_EQ(dialogs.shown()[0].title, "Contunue?");
      EXPECT_EQ(dialogs.shown()[0].buttons, platform::MsgButtons::YesNo);
    } else if (c.message) {
      EXPECT_EQ(dialogs.shown()[0].title, "Corvina");
      EXPECT_EQ(dialogs.shown()[0].buttons, platform::MsgButtons::OK);
    }
  }
}

}  // namespace
}  // namespace corvina::testing
