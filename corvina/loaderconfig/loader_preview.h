// `preview`: the drawn boot-menu preview on the editor page. It paints the
// state of a LoaderPreviewModel the way the loader paints its own screen and
// passes clicks, keys, the edit box and its one-second timer to the model.
#pragma once

#include <QTimer>
#include <QWidget>

#include "loaderconfig/preview_model.h"

class QLineEdit;

namespace corvina {

class LoaderPreview : public QWidget {
  Q_OBJECT
 public:
  explicit LoaderPreview(QWidget* parent = nullptr);

  LoaderPreviewModel& model() { return model_; }
  // The entry list that in-place title edits write back to.
  void setEntryList(LoaderEntries* entries) { entries_ = entries; }

  QLineEdit* Text1 = nullptr;  // the in-place title edit box
  QTimer Timer1;

 signals:
  // An in-place title edit renamed an entry of the list.
  void entriesEdited();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void modelChanged();

  LoaderPreviewModel model_;
  LoaderEntries* entries_ = nullptr;
};

}  // namespace corvina
