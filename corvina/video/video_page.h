// The "Convert To MPEG4" frame of the Other page wired to the conversion:
// its controls, the main window's progress bar and status line, and the
// 3-second fileSizeTimer.
#pragma once

#include <QObject>
#include <QTimer>

#include "video/video_conversion.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvina {
class FrmMain;
}

namespace corvina::video {

class VideoPage : public QObject, public ConversionControls {
  Q_OBJECT
 public:
  // Connects the frame's buttons and list of the window.
  explicit VideoPage(FrmMain& window);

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
  FrmMain& window_;
  VideoConversion conversion_;
  QTimer fileSizeTimer_;
  long long maximum_ = 0;
  long long divisor_ = 1;  // the bar counts in ints; sizes past 2 GiB are scaled
};

}  // namespace corvina::video
