// The song list control over the main window's list view: each item keeps
// its row's single-byte texts and shows them converted for display.
#pragma once

#include "music/song_list.h"

class QTreeWidget;

namespace corvina::music {

class QtSongList : public SongListControl {
 public:
  explicit QtSongList(QTreeWidget* tree) : tree_(tree) {}
  int columnCount() const override;
  int rowCount() const override;
  SongRow row(int index) const override;
  void clear() override;
  void addRow(const SongRow& row) override;
  void removeRow(int index) override;
  void reorder(const std::vector<int>& order) override;
  int selectedRow() const override;
  void setEnabled(bool enabled) override;
  void setVisible(bool visible) override;

 private:
  QTreeWidget* tree_;
};

}  // namespace corvina::music
