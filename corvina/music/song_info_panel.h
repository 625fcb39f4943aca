// The song information panel: a song's tag and stream facts under their
// captions, on a blue background, with a button that closes it.
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvina::music {

class SongInfoPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SongInfoPanel(QWidget* parent = nullptr);
  // Shows the information of the song at a Windows path.
  void GetSongInfo(const std::string& path);

  QList<QLabel*> valueLabels;  // the nine values, hidden until filled
  QLineEdit* pathBox = nullptr;
  QPlainTextEdit* commentsBox = nullptr;
  QPushButton* closeButton = nullptr;  // "Close": raises closeRequested

 signals:
  void closeRequested();
};

}  // namespace corvina::music
