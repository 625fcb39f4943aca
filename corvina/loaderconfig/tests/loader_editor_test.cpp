/*
 * Tests for LoaderEditor that drive an editor bound to the fixture's RecordingPreview against a
 * fake iPod on E:. After each action the tests compare four things: the editor's entry list, the
 * recorded preview calls, the stored LoaderSetup colour texts and the bytes saved to the device.
 * Load, the add commands, typed lines, row edits, colour picking, removal and saving are each
 * judged by the calls and file contents they produce. Saving is also run against scripted dialogs,
 * which expect the replace question only when the device's file was never loaded under any of its
 * names.
 */
#include "loaderconfig/loader_editor.h"

#include "loader_fixture.h"
#include "loaderconfig/preview_model.h"

namespace corvina::testing {
namespace {

using LoaderSetup::ColorTexts;

class LoaderEditorTest : public LoaderDeviceTest {
 protected:
  // The preview is a member of the base fixture, so it is already built when this member binds the
  // editor to it.
  LoaderEditor editor{preview};
};

// Loading drops the old row, then sends Clear and enableTimer before the file's own lines reach
// the preview.
TEST_F(LoaderEditorTest, LoadClearsStartsTheTimerReadsAndTidies) {
  folder.write("ipod/loader.cfg", "Apple OS @ ramimg\r\ntimeout = 5\r\n");
  editor.entries() = {{"old", "@", "row"}};
  editor.load("E:\\loader.cfg");
  // The preview gets each line as read, blanks included ("Apple OS ", " 5"); only the entries kept
  // by the editor are tidied afterwards.
  EXPECT_EQ(preview.calls, (std::vector<std::string>{"Clear", "enableTimer", "addLoaderItem(Apple OS )", "changeTimer( 5)"}));
  EXPECT_EQ(editor.entries(), (LoaderEntries{{"Apple OS", "@", "ramimg"}, {"timeout", "=", "5"}}));
}

TEST_F(LoaderEditorTest, AddCommandsAppendTheirEntriesAndOnlyColorsTouchThePreview) {
  // The four menu commands only append rows; BgColor and HilightColor also store their colour
  // texts and send a colour call.
  for (LoaderAddCommand c : {LoaderAddCommand::AppleOS, LoaderAddCommand::iPodLinux, LoaderAddCommand::Diskmode,
                             LoaderAddCommand::Sleep, LoaderAddCommand::BgColor, LoaderAddCommand::HilightColor})
    editor.add(c);
  EXPECT_EQ(editor.entries(), (LoaderEntries{{"Apple OS", "@", "ramimg"},
                                             {"iPodLinux", "@", "(hd0,1)/kernel.bin"},
                                             {"Disk Mode", "@", "diskmode"},
                                             {"Sleep", "@", "standby"},
                                             {"bg_color", "=", "(0,0,0)"},
                                             {"hilight_color", "=", "(0,0,255)"}}));
  EXPECT_EQ(preview.calls, (std::vector<std::string>{"changeBgColor(0,0,0)", "changeHiColor(0,0,255)"}));
  EXPECT_EQ(LoaderSetup::bgColor, (ColorTexts{"0", "0", "0"}));
  EXPECT_EQ(LoaderSetup::hilightColor, (ColorTexts{"0", "0", "255"}));
  // "Edit Color" on the new colour rows opens the picker with those colours.
  EXPECT_EQ(editor.colorRequest(4), (ColorRequest{0, 0, 0, 5}));
  // For these rows the last field is the row plus one: row 4 gives 5 and row 5 gives 6.
  EXPECT_EQ(editor.colorRequest(5), (ColorRequest{0, 0, 255, 6}));
  // Row 0 is "Apple OS", not a colour row, so there is no request.
  EXPECT_EQ(editor.colorRequest(0), std::nullopt);
}

// Typed lines are stored untidied, so "Apple OS " keeps its blanks. A duplicate line gives a
// second row, and empty text or text without a separator adds nothing.
TEST_F(LoaderEditorTest, TypedLinesGiveOneRowEachWithTheirBlanks) {
  editor.addEntriesFromText("Apple OS @ ramimg");
  editor.addEntriesFromText("Apple OS @ ramimg");
  editor.addEntriesFromText("a=b@c");
  editor.addEntriesFromText("");
  editor.addEntriesFromText("no separator");
  EXPECT_EQ(editor.entries(),
            (LoaderEntries{{"Apple OS ", "@", " ramimg"}, {"Apple OS ", "@", " ramimg"}, {"a", "=", "b@c"}}));
  // Only the two "@" lines add a preview item; the "=" line sends nothing.
  EXPECT_EQ(preview.calls, (std::vector<std::string>{"addLoaderItem(Apple OS )", "addLoaderItem(Apple OS )"}));
}

TEST_F(LoaderEditorTest, EditColorIsForTheFourColorNamesOnly) {
  editor.entries() = {{"bg_color", "=", ""}, {"bg_color ", "=", ""}, {"hilight_color", "=", ""},
                      {"hilight_color ", "=", ""}, {"timeout", "=", ""}, {"  bg_color", "=", ""},
                      {"BG_COLOR", "=", ""}, {"bg_color  ", "=", ""}};
  std::vector<bool> enabled;
  for (int row = -1; row <= 8; ++row) enabled.push_back(editor.editColorEnabled(row));
  // The list covers rows -1 to 8. Rows 0 to 3 are true: the exact names, and the names with one
  // trailing blank. Row -1, "timeout", the leading-blank, upper-case and two-trailing-blank names,
  // and row 8 past the end are all false.
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true, true, false, false, false, false, false}));
}

// rowText joins name, separator and value with no blanks added. Finishing an edit rebuilds the
// whole preview from the list.
TEST_F(LoaderEditorTest, FinishingAnEditSplitsAtTheLastSeparatorAndRebuildsThePreview) {
  editor.entries() = {{"Apple OS", "@", "ramimg"}, {"timeout", "=", "5"}, {"default", "=", "2"},
                      {"bg_color", "=", "(9,9,9)"}};
  EXPECT_EQ(editor.rowText(0), "Apple OS@ramimg");
  LoaderSetup::bgColor = {"1", "2", "x"};

  // The preview is rebuilt as Clear, the "@" item, setDefault(2), and then the bg colour from the
  // stored texts {"1","2","x"}, where the non-number "x" becomes 0.
  editor.finishEdit(1, "timeout=10");
  EXPECT_EQ(editor.entries()[1], (LoaderEntry{"timeout", "=", "10"}));
  // Stored colours, not the row's text; the countdown is not applied.
  EXPECT_EQ(preview.calls, (std::vector<std::string>{"Clear", "addLoaderItem(Apple OS)", "setDefault(2)",
                                                     "changeBgColor(1,2,0)"}));
  // With two "=" the split is at the last one, so the name keeps "a=b".
  editor.finishEdit(0, "a=b=c");
  EXPECT_EQ(editor.entries()[0], (LoaderEntry{"a=b", "=", "c"}));
  preview.calls.clear();
  // Empty text, and row 7 past the end, leave the entries alone and send no preview calls.
  editor.finishEdit(0, "");
  editor.finishEdit(7, "x=y");
  EXPECT_EQ(editor.entries()[0], (LoaderEntry{"a=b", "=", "c"}));
  EXPECT_TRUE(preview.calls.empty());
}

// applyPickedColor takes the row plus one: 2 means row 1. Applying a colour equal to the current
// one still succeeds.
TEST_F(LoaderEditorTest, PickedColorGoesToTheRememberedRowAndItsStoredColor) {
  editor.entries() = {{"Sleep", "@", "standby"}, {"hilight_color", "=", "(0,0,255)"}};
  ASSERT_TRUE(editor.applyPickedColor(2, {"0", "0", "255"}));
  EXPECT_EQ(editor.entries()[1].value, "(0,0,255)");
  ASSERT_TRUE(editor.applyPickedColor(2, {"12", "34", "56"}));
  EXPECT_EQ(editor.entries()[1].value, "(12,34,56)");
  EXPECT_EQ(LoaderSetup::hilightColor, (ColorTexts{"12", "34", "56"}));
  EXPECT_EQ(preview.calls.back(), "changeHiColor(12,34,56)");
  // Position 3 is past the two rows and position 0 is no row; both are refused.
  EXPECT_FALSE(editor.applyPickedColor(3, {"1", "1", "1"}));
  EXPECT_FALSE(editor.applyPickedColor(0, {"1", "1", "1"}));

  // Rows removed while the picker is open move the remembered position.
  struct Case {
    int position, removed, after;
  };
  // With position 3: removing row 0 (before it) shifts it to 2, removing row 2 (the remembered row
  // itself) clears it to 0, and removing row 4 (after it) keeps 3. A position of 0 stays 0.
  for (Case c : {Case{3, 0, 2}, Case{3, 2, 0}, Case{3, 4, 3}, Case{0, 0, 0}})
    EXPECT_EQ(positionAfterRemoval(c.position, c.removed), c.after) << c.position << " " << c.removed;
}

// Uses a real LoaderPreviewModel rather than the recorder, so the items still shown can be counted
// after the removal.
TEST_F(LoaderEditorTest, RemoveThenSaveDropsTheRowFromTheFileButNotFromThePreview) {
  LoaderPreviewModel model;
  LoaderEditor shown(model);
  folder.write("ipod/loader.cfg", "Apple OS@ramimg\r\nSleep@standby\r\n");
  shown.load("E:\\loader.cfg");
  shown.remove(0);
  // Row 5 is out of range, so this removal changes nothing.
  shown.remove(5);
  ASSERT_TRUE(shown.save());
  EXPECT_EQ(bytesOf(deviceCfg()), "Sleep@standby\r\n");
  EXPECT_EQ(model.itemCount(), 2);
  // Preview items are counted from 1; the removed "Apple OS" row is still item 1.
  EXPECT_EQ(model.item(1).caption, "Apple OS");
}

TEST_F(LoaderEditorTest, SaveAsksBeforeReplacingADeviceFileThatWasNeverLoaded) {
  const std::string menu = "Apple OS@ramimg\r\niPodLinux@(hd0,1)/kernel.bin\r\nSleep@standby\r\n";
  const char* question = "The iPod's loader.cfg was not loaded.";
  folder.write("ipod/other.cfg", "Mine@ramimg\r\n");
  struct Case {
    const char* what;
    bool deviceHasFile;
    std::string loadFirst;  // the file loaded before saving, if any
    bool asked;
    platform::MsgAnswer answer;
    bool replaced;
  } cases[] = {
      {"never loaded, kept", true, "", true, platform::MsgAnswer::No, false},
      {"never loaded, replaced", true, "", true, platform::MsgAnswer::Yes, true},
      {"another file loaded", true, "E:\\other.cfg", true, platform::MsgAnswer::No, false},
      {"the device's file loaded, by another of its names", true, "e:\\LOADER.CFG", false, platform::MsgAnswer::OK, true},
      {"no file on the device", false, "", false, platform::MsgAnswer::OK, true},
  };
  // Each case starts with no device file, or with the menu freshly written, and uses a new editor,
  // so no loaded path carries over.
  for (const Case& c : cases) {
    std::filesystem::remove(deviceCfg());
    if (c.deviceHasFile) folder.write("ipod/loader.cfg", menu);
    LoaderEditor shown(preview);
    // "e:\\LOADER.CFG" differs from the device path only in case and still counts as the device's
    // file, so no question is asked.
    if (!c.loadFirst.empty()) shown.load(c.loadFirst);
    shown.addEntriesFromText("Typed@ramimg");
    if (c.asked) dialogs.expectMessage(question, c.answer);
    EXPECT_EQ(shown.save(), c.replaced) << c.what;
    dialogs.verifyAllShown();
    // The file differs from the menu exactly when the typed list was written over it.
    EXPECT_EQ(bytesOf(deviceCfg()) != menu, c.replaced) << c.what;
    // Once saved, the file holds the list: the next Save asks nothing.
    if (c.replaced) {
      EXPECT_TRUE(shown.save()) << c.what;
    }
  }
}

}  // namespace
}  // namespace corvina::testing
