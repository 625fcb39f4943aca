/*
 * Tests ListSort on a SongTable: the column each code sorts by, the ascending and descending
 * order, and the selection following its row. They also cover the error dialog for a column with
 * no field. textLess compares Windows-1252 text without case.
 */
#include <gtest/gtest.h>

#include "music/list_sort.h"
#include "testing/scripted_dialogs.h"

namespace corvina::music {
namespace {

SongRow song(const std::string& title, const std::string& artist, const std::string& album,
             const std::string& track) {
  return {title, artist, album, "", "E:\\" + title, track};
}

std::vector<std::string> titles(const SongTable& list) {
  std::vector<std::string> out;
  for (const SongRow& row : list.rows) out.push_back(row.title);
  return out;
}

// Codes 1, 2 and 6 sort by title, artist and track. Repeating kSortAscending never reverses the
// order, and "abba" and "ABBA" keep their order.
TEST(ListSort, AscendingStableAndWithoutToggling) {
  SongTable list;
  for (auto row : {song("c", "Zed", "", "10"), song("a", "abba", "", "02"), song("d", "ABBA", "", "12/15"),
                   song("b", "Zed", "", "01")})
    list.addRow(row);
  list.selected = 3;  // "b"

  // Artist, twice: ascending both times, case-blind, equal texts keep their order.
  EXPECT_TRUE(ListSort(list, 2, kSortAscending));
  EXPECT_EQ(titles(list), (std::vector<std::string>{"a", "d", "c", "b"}));
  EXPECT_TRUE(ListSort(list, 2, kSortAscending));
  EXPECT_EQ(titles(list), (std::vector<std::string>{"a", "d", "c", "b"}));
  EXPECT_EQ(list.row(list.selected).title, "b");  // the selection follows its row

  // Tracks compare as text, giving 01, 02, 10, 12/15.
  EXPECT_TRUE(ListSort(list, 6, kSortAscending));  // Track, as text
  EXPECT_EQ(titles(list), (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_TRUE(ListSort(list, 1, kSortDescending));  // Title, the row text
  EXPECT_EQ(titles(list), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_TRUE(list.sortDescending);
  // An order argument of 0 leaves sortDescending as it was, and column code 1 leaves sortKey at 0.
  EXPECT_TRUE(ListSort(list, 1, 0));  // another code keeps the order setting
  EXPECT_TRUE(list.sortDescending);
  EXPECT_EQ(list.sortKey, 0);
}

// Code 7 returns false, leaves the rows as they were, and shows one critical dialog.
TEST(ListSort, NoSuchColumn) {
  testing::ScriptedDialogs dialogs;
  dialogs.expectMessage("Invalid property value (380)");
  SongTable list;
  list.addRow(song("b", "", "", ""));
  list.addRow(song("a", "", "", ""));
  EXPECT_FALSE(ListSort(list, 7, kSortAscending));
  EXPECT_EQ(titles(list), (std::vector<std::string>{"b", "a"}));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, "ListView Sort module Error");
  EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::Critical);
  dialogs.verifyAllShown();
}

TEST(ListSort, Windows1252LettersCompareWithoutCase) {
  // Accented and plain forms compare equal, so "été" counts as a shorter prefix of "ÉTÉz" and
  // sorts first.
  EXPECT_TRUE(textLess("\xE9t\xE9", "\xC9T\xC9z"));  // été < ÉTÉz
  EXPECT_FALSE(textLess("\xC9T\xC9", "\xE9t\xE9"));
  EXPECT_TRUE(textLess("Zed", "\xC9t\xE9"));  // letters with accents after Z
}

}  // namespace
}  // namespace corvina::music
