// Sorting the song list by the text of one column: ascending or descending,
// stable, so that rows that compare equal keep their order.
#pragma once

#include "music/song_list.h"

namespace corvina::music {

constexpr int kSortAscending = 3;
constexpr int kSortDescending = 4;

// Sorts by a 1-based column (1 Title ... 6 Track). A column the list does not
// have shows the "ListView Sort module Error" message box and gives false;
// the rows keep their order.
bool ListSort(SongListControl& list, int column, int orderCode);

// Applies an order code (3 ascending, 4 descending, other codes keep the
// list's order setting) and a 0-based key, and sorts the rows at once.
// Throws std::out_of_range for a key the list does not have.
void setSort(SongListControl& list, int orderCode, int key);

// The comparison of the list: Windows-1252 texts, without regard to case.
bool textLess(const std::string& a, const std::string& b);

}  // namespace corvina::music
