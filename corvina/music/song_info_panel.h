// The song information panel: a song's tag and stream facts under their
// captions, on a blue background.
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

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
};

}  // namespace corvina::music
