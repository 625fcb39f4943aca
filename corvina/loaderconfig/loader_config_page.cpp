/*
 * Connects the editor page's widgets to a LoaderEditor. Button and menu signals call the editor,
 * and every action that can change the entry list ends in refreshList, which rebuilds the tree
 * view from the editor's entries. The preview widget is given a pointer to that same entry list,
 * so in-place title edits in the preview write into it directly and signal back for a refresh. The
 * colour picker is created on first use and told when rows are removed. editedRow_ tracks the row
 * under the in-place line edit and shifts with removals the same way.
 */
#include "loader_config_page.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "loaderconfig/color_box.h"
#include "loaderconfig/loader_preview.h"
#include "loaderconfig/loader_setup.h"

namespace corvina {
namespace {

QString qtext(const std::string& s) { return QString::fromStdString(s); }

// A comment's name carries its line end; the list shows the line without it.
QString shownName(const std::string& name) {
  std::string shown = name;
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  return qtext(shown);
}

}  // namespace

LoaderConfigPage::LoaderConfigPage(const LoaderConfigWidgets& widgets, QObject* parent)
    : QObject(parent), w_(widgets), editor_(widgets.preview->model()) {
  w_.Lvw->setColumnCount(3);
  w_.Lvw->setHeaderLabels({"Name", "@/=", "Path/Value"});
  w_.Lvw->setRootIsDecorated(false);
  w_.Lvw->setSelectionMode(QAbstractItemView::SingleSelection);
  w_.Lvw->header()->setStretchLastSection(true);
  w_.Lvw->header()->resizeSection(0, 150);
  w_.Lvw->header()->resizeSection(1, 36);
  // The preview writes title edits into this vector through the pointer, so the list shown here
  // and the list the preview renames are one object.
  w_.preview->setEntryList(&editor_.entries());

  connect(w_.loadiPodCfg, &QPushButton::clicked, this, &LoaderConfigPage::loadiPodCfg_Click);
  connect(w_.Command2, &QPushButton::clicked, this, &LoaderConfigPage::Command2_Click);
  connect(w_.Command6, &QPushButton::clicked, this, &LoaderConfigPage::Command6_Click);
  connect(w_.Command7, &QPushButton::clicked, this, &LoaderConfigPage::Command7_Click);
  connect(w_.Command8, &QPushButton::clicked, this, &LoaderConfigPage::Command8_Click);
  connect(w_.lvwTxtAddBtn, &QPushButton::clicked, this, &LoaderConfigPage::lvwTxtAddBtn_Click);
  // currentItemChanged passes item arguments the handler does not use, so a lambda drops them.
  connect(w_.Lvw, &QTreeWidget::currentItemChanged, this, [this] { Lvw_Click(); });
  connect(w_.preview, &LoaderPreview::entriesEdited, this, &LoaderConfigPage::refreshList);
}

// colorBox_ is created without a Qt parent, so the page deletes it itself.
LoaderConfigPage::~LoaderConfigPage() { delete colorBox_; }

void LoaderConfigPage::connectAddCommands(const QList<QAction*>& commands) {
  const LoaderAddCommand order[] = {LoaderAddCommand::AppleOS, LoaderAddCommand::iPodLinux,
                                    LoaderAddCommand::Diskmode, LoaderAddCommand::Sleep,
                                    LoaderAddCommand::BgColor,  LoaderAddCommand::HilightColor};
  // Actions beyond the sixth are ignored. With fewer than six, only the first commands in menu
  // order are connected.
  for (int i = 0; i < commands.size() && i < 6; ++i)
    connect(commands[i], &QAction::triggered, this, [this, command = order[i]] {
      editor_.add(command);
      refreshList();
    });
}

void LoaderConfigPage::openFile(const std::string& path) {
  editor_.load(path);
  afterListReplaced();
}

void LoaderConfigPage::loadiPodCfg_Click() { openFile(LoaderSetup::deviceCfgPath()); }

void LoaderConfigPage::afterListReplaced() {
  // Rows the picker or the edit box were opened for are gone.
  if (colorBox_) colorBox_->forgetRow();
  // After a reload, a pending in-place edit has no row. The next Done click passes -1, which
  // finishEdit rejects.
  editedRow_ = -1;
  refreshList();
}

void LoaderConfigPage::Command2_Click() { editor_.save(); }

void LoaderConfigPage::lvwTxtAddBtn_Click() {
  editor_.addEntriesFromText(w_.lvwTxtAdd->text().toStdString());
  refreshList();
}

// Edit Color is enabled only when the selected row is named bg_color or hilight_color, with or
// without one trailing blank.
void LoaderConfigPage::Lvw_Click() { w_.Command6->setEnabled(editor_.editColorEnabled(selectedRow())); }

ColorBox* LoaderConfigPage::colorBox() {
  // The colorChosen connection is made once, when the picker is first created.
  if (!colorBox_) {
    colorBox_ = new ColorBox();
    connect(colorBox_, &ColorBox::colorChosen, this, [this](int position, const LoaderSetup::ColorTexts& color) {
      // The picker reports a 1-based position. applyPickedColor refuses it when that row is gone,
      // and the list is refreshed only on success.
      if (editor_.applyPickedColor(position, color)) refreshList();
    });
  }
  return colorBox_;
}

void LoaderConfigPage::Command6_Click() {
  // For a row that is not a colour setting, colorRequest returns nothing and the picker is not
  // opened.
  if (std::optional<ColorRequest> request = editor_.colorRequest(selectedRow()))
    colorBox()->editSelectedColorColor(request->red, request->green, request->blue, request->position);
}

void LoaderConfigPage::Command7_Click() {
  int row = selectedRow();
  if (row < 0) return;
  editor_.remove(row);
  if (colorBox_) colorBox_->rowRemoved(row);
  // editedRow_ follows the list: the removed row is forgotten and rows below it move up one. For
  // example, editedRow_ 5 with row 2 removed becomes 4.
  if (editedRow_ == row)
    editedRow_ = -1;
  else if (editedRow_ > row)
    --editedRow_;
  refreshList();
}

void LoaderConfigPage::Command8_Click() {
  // The same button toggles. The first click opens the line edit over the selected row and the
  // second click commits it.
  if (!editing_) {
    int row = selectedRow();
    if (row < 0) return;  // nothing to edit
    editing_ = true;
    editedRow_ = row;
    w_.Command8->setText("Done");
    // Over the row, in the page's coordinates.
    QRect cell = w_.Lvw->visualItemRect(w_.Lvw->topLevelItem(row));
    // visualItemRect is in viewport coordinates. Mapping it to the edit box's parent places the
    // box over the row even when the list is scrolled. The height is at least 22 pixels.
    QPoint topLeft = w_.Lvw->viewport()->mapTo(w_.editTxt->parentWidget(), cell.topLeft());
    w_.editTxt->setGeometry(topLeft.x(), topLeft.y(), w_.Lvw->viewport()->width(), std::max(cell.height(), 22));
    w_.editTxt->setText(qtext(editor_.rowText(row)));
    w_.editTxt->show();
    w_.editTxt->raise();
    w_.editTxt->setFocus();
    return;
  }
  editing_ = false;
  w_.Command8->setText("Edit");
  w_.editTxt->hide();
  // The commit uses editedRow_, not the current selection, so changing the selection mid-edit
  // still edits the row that was opened.
  editor_.finishEdit(editedRow_, w_.editTxt->text().toStdString());
  editedRow_ = -1;
  refreshList();
}

int LoaderConfigPage::selectedRow() const {
  QTreeWidgetItem* item = w_.Lvw->currentItem();
  return item ? w_.Lvw->indexOfTopLevelItem(item) : -1;
}

void LoaderConfigPage::selectRow(int row) {
  if (row >= 0 && row < w_.Lvw->topLevelItemCount()) w_.Lvw->setCurrentItem(w_.Lvw->topLevelItem(row));
}

void LoaderConfigPage::refreshList() {
  int row = selectedRow();
  const LoaderEntries& entries = editor_.entries();
  // Signals are blocked while the list is cleared and refilled, so currentItemChanged never runs
  // Lvw_Click on a half-built list. Lvw_Click runs once at the end instead.
  QSignalBlocker quiet(w_.Lvw);
  w_.Lvw->clear();
  // All rows in one insertion: a long file fills the list in linear time.
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(entries.size()));
  for (const LoaderEntry& e : entries)
    rows.append(new QTreeWidgetItem({shownName(e.name), qtext(e.separator), qtext(e.value)}));
  w_.Lvw->addTopLevelItems(rows);
  // The old selection is kept, clamped to the last row. For example, a selection of 7 in a list
  // now 5 rows long becomes 4. With no old selection (-1) or an empty list, min gives -1 and
  // nothing is selected.
  selectRow(std::min(row, static_cast<int>(entries.size()) - 1));
  quiet.unblock();
  Lvw_Click();
}

}  // namespace corvina
