/*
 * Tests LoaderPreviewModel, the boot-menu preview laid out in twips. The fixture's fixed measure
 * makes every rectangle computable: item rows are 255 twips apart from top 1200, and item text
 * starts at 960. The tests check the starting geometry, how the frame follows the items, the
 * 16-item cap, the countdown, the up and down keys, and in-place title editing that renames
 * entries.
 */
#include "loaderconfig/preview_model.h"

#include <gtest/gtest.h>

namespace corvina {
namespace {

class PreviewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 100 twips a character, 195 high: widths the tests can reckon with.
    model.setMeasure([](const std::string& s) { return std::pair<int, int>(static_cast<int>(s.size()) * 100, 195); });
  }
  void addItems(std::initializer_list<const char*> titles) {
    for (const char* t : titles) model.addLoaderItem(t);
  }
  // Ticks once per step and records the countdown caption after each tick.
  std::vector<std::string> countdownAfterTicks(int ticks) {
    std::vector<std::string> shown;
    for (int i = 0; i < ticks; ++i) {
      model.tick();
      shown.push_back(model.countdown().caption);
    }
    return shown;
  }
  LoaderPreviewModel model;
};

TEST_F(PreviewModelTest, StartsWithTheLoadersScreenGeometry) {
  EXPECT_EQ(model.title().caption, "iPL Loader 2.4");
  EXPECT_EQ(model.title().rect.left, 100);
  EXPECT_EQ(model.title().rect.top, 70);
  EXPECT_EQ(model.countdown().caption, "15");
  EXPECT_EQ(model.countdown().rect, (TwipRect{3480, 70, 375, 255}));
  EXPECT_EQ(model.underline(), (TwipLine{120, 360, 3840, 360}));
  EXPECT_EQ(model.topBorder(), (TwipLine{720, 1200, 3120, 1200}));
  EXPECT_EQ(model.leftBorder(), (TwipLine{720, 1200, 720, 2640}));
  EXPECT_EQ(model.bottomBorder(), (TwipLine{720, 2640, 3120, 2640}));
  EXPECT_EQ(model.rightBorder(), (TwipLine{3120, 1200, 3120, 2640}));
  EXPECT_EQ(model.selectionBar(), (TwipRect{720, 1200, 2415, 255}));
  EXPECT_EQ(model.itemCount(), 0);
  // Items are counted from 1; item 1 can be asked for with no items and is hidden.
  EXPECT_FALSE(model.item(1).visible);
  EXPECT_FALSE(model.timerEnabled());
  EXPECT_FALSE(model.editing());
}

TEST_F(PreviewModelTest, ItemsStackInRowsAndTheFrameFollowsThem) {
  addItems({"Apple OS", "iPodLinux", "Sleep"});
  model.setDefault(2);
  // setDefault counts from 0: default 2 is row 1, at 1200 + 255 = 1455.
  EXPECT_EQ(model.selectionBar().top, 1455);
  // Item 3 sits on row 2 at 1200 + 2*255 = 1710, and its width is "Sleep", 5 characters × 100 =
  // 500.
  EXPECT_EQ(model.item(3).rect, (TwipRect{960, 1710, 500, 195}));
  EXPECT_TRUE(model.item(3).visible);
  // Three rows put the bottom at 1200 + 3*255 = 1965, and the bar spans the frame's 3120 - 720 =
  // 2400.
  EXPECT_EQ(model.bottomBorder(), (TwipLine{720, 1965, 3120, 1965}));
  EXPECT_EQ(model.leftBorder().y2, 1965);
  EXPECT_EQ(model.rightBorder(), (TwipLine{3120, 1200, 3120, 1965}));
  EXPECT_EQ(model.selectionBar().width, 2400);

  // A title wider than the frame: the top border and the bar grow to the
  // right, the bottom and right borders stay.
  model.addLoaderItem(std::string(30, 'w'));
  // 30 characters measure 3000 twips from x 960, so the top border ends at 3960 and the bar is
  // 3240 wide.
  EXPECT_EQ(model.topBorder().x2, 960 + 3000);
  EXPECT_EQ(model.selectionBar().width, 3960 - 720);
  EXPECT_EQ(model.bottomBorder().x2, 3120);
  EXPECT_EQ(model.rightBorder().x1, 3120);

  // Clear hides the items and puts the bar back; the frame keeps its width.
  model.changeBgColor(1, 2, 3);
  // Clear keeps the background colour and the widened top border; one new item puts the bottom at
  // 1455.
  model.Clear();
  EXPECT_EQ(model.itemCount(), 0);
  EXPECT_FALSE(model.item(1).visible);
  EXPECT_EQ(model.selectionBar().top, 1200);
  addItems({"a"});
  EXPECT_EQ(model.topBorder().x2, 3960);
  EXPECT_EQ(model.bottomBorder().y1, 1455);
  EXPECT_EQ(model.background(), (Rgb{1, 2, 3}));
}

TEST_F(PreviewModelTest, SixteenItemsAtMostAndTheDefaultStaysOnTheirRows) {
  for (int i = 0; i < 20; ++i) model.addLoaderItem("item" + std::to_string(i));
  EXPECT_EQ(model.itemCount(), 16);
  EXPECT_EQ(model.bottomBorder().y1, 1200 + 16 * 255);
  model.setDefault(0);
  EXPECT_EQ(model.selectionBar().top, 1200);
  // Past the last row, the default clamps to row 15 of the 16.
  model.setDefault(99);
  EXPECT_EQ(model.selectionBar().top, 1200 + 15 * 255);
}

TEST_F(PreviewModelTest, CountdownRunsOnceTheTimerIsEnabledAndStartsOver) {
  model.changeTimer("5");
  EXPECT_EQ(countdownAfterTicks(2), (std::vector<std::string>{"5", "5"}));  // timer not enabled yet
  model.enableTimer();
  // After 0 the countdown starts again from the last value set, 5.
  EXPECT_EQ(countdownAfterTicks(8), (std::vector<std::string>{"4", "3", "2", "1", "0", "5", "4", "3"}));

  LoaderPreviewModel fresh;  // before any changeTimer: 15 down to 0, then 0
  fresh.enableTimer();
  for (int i = 0; i < 15; ++i) fresh.tick();
  EXPECT_EQ(fresh.countdown().caption, "0");
  fresh.tick();
  EXPECT_EQ(fresh.countdown().caption, "0");

  // A leading blank is ignored, non-numbers and negatives give 0, and decimals are truncated.
  const std::pair<std::string, std::string> timeouts[] = {{" 7", "7"}, {"abc", "0"}, {"-3", "0"}, {"2.9", "2"}};
  for (const auto& [text, shown] : timeouts) {
    model.changeTimer(text);
    EXPECT_EQ(model.countdown().caption, shown) << text;
    EXPECT_EQ(model.countdownStart(), std::stoi(shown));
  }
}

TEST_F(PreviewModelTest, UpAndDownKeysStopAtTheFirstAndLastItem) {
  model.keyDown(LoaderPreviewModel::kKeyDown);  // no items: the bar stays
  EXPECT_EQ(model.selectionBar().top, 1200);
  addItems({"a", "b", "c"});
  model.keyDown(LoaderPreviewModel::kKeyUp);
  EXPECT_EQ(model.selectionBar().top, 1200);
  // Four downs over three items stop on the last row, 1710.
  for (int i = 0; i < 4; ++i) model.keyDown(LoaderPreviewModel::kKeyDown);
  EXPECT_EQ(model.selectionBar().top, 1710);
  model.keyDown(LoaderPreviewModel::kKeyUp);
  EXPECT_EQ(model.selectionBar().top, 1455);
  model.keyDown(65);  // other keys do nothing
  EXPECT_EQ(model.selectionBar().top, 1455);
}

TEST_F(PreviewModelTest, InPlaceTitleEditRenamesTheFirstEntryWithThatName) {
  addItems({"Apple OS", "Sleep", "Apple OS "});
  LoaderEntries entries{{"Sleep", "@", "standby"}, {"Apple OS", "@", "ramimg"}, {"Apple OS", "@", "x"},
                        {"Apple OS ", "@", "y"}};
  // itemAt gives the item under a twip point, counted from 1, or 0 when there is none.
  EXPECT_EQ(model.itemAt(960 + 10, 1200 + 10), 1);
  EXPECT_EQ(model.itemAt(100, 100), 0);
  model.clickItem(1);
  EXPECT_TRUE(model.editing());
  EXPECT_EQ(model.editBox(), model.item(1).rect);
  EXPECT_EQ(model.editText(), "Apple OS");

  // Each changed text renames the first entry whose name equals the item's caption; true means an
  // entry was renamed.
  EXPECT_TRUE(model.editTextChanged("Apple OS 1", entries));
  EXPECT_TRUE(model.editTextChanged("Apple OS 1.3", entries));  // every keystroke
  EXPECT_EQ(model.item(1).caption, "Apple OS 1.3");
  EXPECT_EQ(entries[1].name, "Apple OS 1.3");
  EXPECT_EQ(entries[2].name, "Apple OS");  // only the first one
  EXPECT_EQ(entries[3].name, "Apple OS ");

  // A title read with its trailing blank matches no tidied entry: only the
  // preview changes.
  LoaderEntries tidied{{"Apple OS", "@", "ramimg"}};
  model.clickItem(3);
  // No tidied entry matches the caption "Apple OS ", so the result is false and the entry keeps
  // its name.
  EXPECT_FALSE(model.editTextChanged("Renamed", tidied));
  EXPECT_EQ(model.item(3).caption, "Apple OS ");
  EXPECT_EQ(tidied[0].name, "Apple OS");

  // Clicking the background ends the edit.
  model.clickBackground();
  EXPECT_FALSE(model.editing());
}

}  // namespace
}  // namespace corvina
