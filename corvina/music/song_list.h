// The song list as the music code sees it: rows of six texts (Title, Artist,
// Album, Genre, Path, Track), a selected row, and the list's sort settings.
// The main window's list view implements it; tests and the benchmark use
// SongTable.
#pragma once

#include <string>
#include <vector>

namespace corvina::music {

constexpr int kSongColumns = 6;

struct SongRow {
  std::string title, artist, album, genre, path, track;
  // Column by sort key: 0 the row text (Title), 1 ... 5 the sub-items.
  const std::string& byKey(int key) const;
};

class SongListControl {
 public:
  virtual ~SongListControl() = default;
  virtual int columnCount() const = 0;
  virtual int rowCount() const = 0;
  virtual SongRow row(int index) const = 0;
  virtual void clear() = 0;
  virtual void addRow(const SongRow& row) = 0;
  virtual void removeRow(int index) = 0;
  // Puts the rows in a new order: new row i is the old row order[i]. The
  // selected row stays selected.
  virtual void reorder(const std::vector<int>& order) = 0;
  virtual int selectedRow() const = 0;  // -1 when none
  virtual void setEnabled(bool enabled) = 0;
  virtual void setVisible(bool visible) = 0;

  // The list's sort settings: order, key (0-based) and whether it sorts.
  bool sortDescending = false;
  int sortKey = 0;
  bool sorted = false;
};

// A song list held in memory.
class SongTable : public SongListControl {
 public:
  int columnCount() const override { return kSongColumns; }
  int rowCount() const override { return static_cast<int>(rows.size()); }
  SongRow row(int index) const override { return rows.at(static_cast<size_t>(index)); }
  void clear() override;
  void addRow(const SongRow& row) override { rows.push_back(row); }
  void removeRow(int index) override;
  void reorder(const std::vector<int>& order) override;
  int selectedRow() const override { return selected; }
  void setEnabled(bool on) override { enabled = on; }
  void setVisible(bool on) override { visible = on; }

  std::vector<SongRow> rows;
  int selected = -1;
  bool enabled = true;
  bool visible = true;
};

}  // namespace corvina::music
