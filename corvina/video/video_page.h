// The "Convert To MPEG4" frame of the Other page wired to the conversion:
// its controls, the main window's progress bar and status line, and the
// 3-second fileSizeTimer.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "video/video_conversion.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvina::controls {
class XP_ProgressBar;
}

namespace corvina::video {

// The controls of the frame and the window's parts it drives, as the main
// window made them.
struct VideoPageControls {
  QWidget* window;  // the page's parent and the owner of its messages
  QComboBox* Combo1;
  QLineEdit *Text3, *Text4;
  QPushButton *Command12, *Command13, *Command14;
  controls::XP_ProgressBar* ProgressBar1;
  std::function<void(const QString&)> setStatus;  // the window's status convention
};

class VideoPage : public QObject, public ConversionControls {
  Q_OBJECT
 public:
  // Connects the frame's buttons and list of the window.
  explicit VideoPage(const VideoPageControls& window);

  VideoConversion& conversion() { return conversion_; }
  QTimer& fileSizeTimer() { return fileSizeTimer_; }

  void setControlsEnabled(bool enabled) override;
  std::string sourceText() const override;
  void setSourceText(const std::string& text) override;
  std::string destinationText() const override;
  void setDestinationText(const std::string& text) override;
  void showProgress(long long maximum) override;
  long long progressMaximum() const override;
  void setProgressValue(long long value) override;
  void hideProgress() override;
  void setStatus(const std::string& text) override;
  void setTimerEnabled(bool enabled) override;

 private:
  VideoPageControls window_;
  VideoConversion conversion_;
  QTimer fileSizeTimer_;
  long long maximum_ = 0;
  long long divisor_ = 1;  // the bar counts in ints; sizes past 2 GiB are scaled
};

}  // namespace corvina::video
