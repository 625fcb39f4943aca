/*
 * Adapts SongListControl to a QTreeWidget. Each top-level item is a SongItem that holds its
 * SongRow unchanged and displays the texts converted from Windows-1252, so row() returns the
 * stored single-byte texts rather than what the view shows. Row indexes are top-level item
 * indexes, and the selection is read from the view each time.
 */
#include "qt_song_list.h"

#include <QTreeWidget>

#include "platform/text_file.h"

namespace corvina::music {
namespace {

class SongItem : public QTreeWidgetItem {
 public:
  // Column i shows byKey(i), so column 0 is the title and columns 1 to 5 are artist, album, genre,
  // path and track.
  explicit SongItem(const SongRow& row) : row_(row) {
    for (int key = 0; key < kSongColumns; ++key)
      setText(key, QString::fromStdString(platform::fromWindows1252(row.byKey(key))));
  }
  const SongRow& row() const { return row_; }

 private:
  SongRow row_;
};

}  // namespace

int QtSongList::columnCount() const { return tree_->columnCount(); }

int QtSongList::rowCount() const { return tree_->topLevelItemCount(); }

SongRow QtSongList::row(int index) const {
  // The cast relies on every top-level item having been made by addRow. The index must lie in
  // 0..rowCount()-1.
  return static_cast<const SongItem*>(tree_->topLevelItem(index))->row();
}

void QtSongList::clear() { tree_->clear(); }

void QtSongList::addRow(const SongRow& row) { tree_->addTopLevelItem(new SongItem(row)); }

// takeTopLevelItem only detaches the item, so the delete is what frees it.
void QtSongList::removeRow(int index) { delete tree_->takeTopLevelItem(index); }

void QtSongList::reorder(const std::vector<int>& order) {
  // The selected item is remembered as a pointer, because its index changes with the new order.
  QTreeWidgetItem* selected = selectedRow() >= 0 ? tree_->topLevelItem(selectedRow()) : nullptr;
  QList<QTreeWidgetItem*> items = tree_->invisibleRootItem()->takeChildren();
  QList<QTreeWidgetItem*> sorted;
  sorted.reserve(static_cast<qsizetype>(order.size()));
  // New row i is old row order[i]: order {2,0,1} puts the old third row first.
  for (int index : order) sorted.append(items[index]);
  tree_->addTopLevelItems(sorted);
  // setCurrentItem selects the remembered item again at its new position.
  if (selected) tree_->setCurrentItem(selected);
}

int QtSongList::selectedRow() const {
  const QList<QTreeWidgetItem*> items = tree_->selectedItems();
  // When several items are selected, only the first counts; -1 means none.
  return items.isEmpty() ? -1 : tree_->indexOfTopLevelItem(items.first());
}

void QtSongList::setEnabled(bool enabled) { tree_->setEnabled(enabled); }

void QtSongList::setVisible(bool visible) { tree_->setVisible(visible); }

}  // namespace corvina::music
