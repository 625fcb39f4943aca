/*
 * Sorts the song list by one column's text, case-insensitively, as Windows-1252. setSort stores
 * the direction and key on the control and copies each row's key text once. It then stable-sorts a
 * vector of row indices and passes that permutation to reorder. ListSort turns the 1-based column
 * into a key and reports a thrown error in a message box.
 */
#include "list_sort.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

#include "platform/dialogs.h"

namespace corvina::music {
namespace {

// Lower case of a Windows-1252 letter (ASCII, Latin-1 and the letters with
// carons, OE and Y with diaeresis); other bytes stay.
constexpr std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> fold{};
  for (int c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(c);
  // Upper-case letters move up by 32: 'A' becomes 'a', and Latin-1 0xC0-0xDE becomes 0xE0-0xFE.
  // 0xD7 is skipped because it is the multiplication sign, not a letter.
  for (int c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<unsigned char>(c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) fold[c] = static_cast<unsigned char>(c + 32);
  fold[0x8A] = 0x9A;
  fold[0x8C] = 0x9C;
  fold[0x8E] = 0x9E;
  fold[0x9F] = 0xFF;
  return fold;
}();

// The error the list control raises for a sort key it does not have.
constexpr int kInvalidPropertyValue = 380;

}  // namespace

bool textLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return kFold[static_cast<unsigned char>(x)] < kFold[static_cast<unsigned char>(y)];
  });
}

void setSort(SongListControl& list, int orderCode, int key) {
  // Any other code leaves sortDescending as it was, so the list keeps the last direction it was
  // given.
  if (orderCode == kSortAscending) list.sortDescending = false;
  if (orderCode == kSortDescending) list.sortDescending = true;
  if (key < 0 || key >= list.columnCount()) throw std::out_of_range("Invalid property value");
  list.sortKey = key;
  list.sorted = true;

  const int n = list.rowCount();
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(n));
  // Each key text is read once, so the comparator looks up strings by original row number.
  // Afterwards order[k] is the original index of the row that ends up at position k.
  for (int i = 0; i < n; ++i) texts.push_back(list.row(i).byKey(key));
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  const bool descending = list.sortDescending;
  // Descending swaps the arguments instead of negating the result. This keeps a strict weak
  // ordering, so equal texts keep their original order in both directions.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return descending ? textLess(texts[static_cast<size_t>(y)], texts[static_cast<size_t>(x)])
                      : textLess(texts[static_cast<size_t>(x)], texts[static_cast<size_t>(y)]);
  });
  list.reorder(order);
}

bool ListSort(SongListControl& list, int column, int orderCode) {
  try {
    // Column 1 becomes key 0. Column 0 becomes key -1, which setSort rejects by throwing.
    setSort(list, orderCode, column - 1);
    return true;
  } catch (const std::exception& error) {
    // The message reads, for example, "Invalid property value (380)".
    platform::dialogs().messageBox(std::string(error.what()) + " (" + std::to_string(kInvalidPropertyValue) + ")",
                                   platform::MsgButtons::OK, platform::MsgIcon::Critical,
                                   "ListView Sort module Error");
    return false;
  }
}

}  // namespace corvina::music
