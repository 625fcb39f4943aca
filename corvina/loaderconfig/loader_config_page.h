// The loader.cfg editor page: connects the page's widgets (made by the main
// window) to the editor's work. The list view `Lvw` shows the entries in
// the columns "Name", "@/=" and "Path/Value".
#pragma once

#include <QList>
#include <QObject>

#include "loaderconfig/loader_editor.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace corvina {

class ColorBox;
class LoaderPreview;

struct LoaderConfigWidgets {
  QTreeWidget* Lvw;
  QLineEdit* lvwTxtAdd;
  QLineEdit* editTxt;
  QPushButton* lvwTxtAddBtn;
  QPushButton* loadiPodCfg;  // "Load/Make File"
  QPushButton* Command2;     // "Save"
  QPushButton* Command6;     // "Edit Color"
  QPushButton* Command7;     // "Remove"
  QPushButton* Command8;     // "Edit" / "Done"
  LoaderPreview* preview;
};

class LoaderConfigPage : public QObject {
  Q_OBJECT
 public:
  LoaderConfigPage(const LoaderConfigWidgets& widgets, QObject* parent);
  ~LoaderConfigPage() override;

  // The six commands of the "Loader.cfg" menu, in menu order.
  void connectAddCommands(const QList<QAction*>& commands);

  // Loads a file into the editor (a .cfg named on the command line).
  void openFile(const std::string& path);

  LoaderEditor& editor() { return editor_; }
  // The colour picker, made when first used.
  ColorBox* colorBox();
  bool editing() const { return editing_; }

  // The page's commands.
  void loadiPodCfg_Click();
  void Command2_Click();
  void Command6_Click();
  void Command7_Click();
  void Command8_Click();
  void lvwTxtAddBtn_Click();
  void Lvw_Click();

 private:
  // Shows the entry list in Lvw, keeping the selected row.
  void refreshList();
  int selectedRow() const;
  void selectRow(int row);
  void afterListReplaced();

  LoaderConfigWidgets w_;
  LoaderEditor editor_;
  ColorBox* colorBox_ = nullptr;
  bool editing_ = false;
  int editedRow_ = -1;
};

}  // namespace corvina
