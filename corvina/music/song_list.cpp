/*
 * A song table held in memory: the rows are kept in a vector, and the selection is an index that
 * removing and reordering move along with its row.
 */
#include "song_list.h"

namespace corvina::music {

// Any key outside 1..5, including 0 and negative keys, gives the title.
const std::string& SongRow::byKey(int key) const {
  switch (key) {
    case 1: return artist;
    case 2: return album;
    case 3: return genre;
    case 4: return path;
    case 5: return track;
    default: return title;
  }
}

void SongTable::clear() {
  rows.clear();
  selected = -1;
}

void SongTable::removeRow(int index) {
  rows.erase(rows.begin() + index);
  // Removing row 2 while row 4 is selected leaves row 3 selected. Removing the selected row clears
  // the selection.
  if (selected == index)
    selected = -1;
  else if (selected > index)
    --selected;
}

void SongTable::reorder(const std::vector<int>& order) {
  std::vector<SongRow> sortedRows;
  sortedRows.reserve(order.size());
  int newSelected = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    sortedRows.push_back(std::move(rows[static_cast<size_t>(order[i])]));
    // The selection follows its row: with order {2,0,1} and old row 0 selected, the new selection
    // is 1.
    if (order[i] == selected) newSelected = static_cast<int>(i);
  }
  rows = std::move(sortedRows);
  selected = newSelected;
}

}  // namespace corvina::music
