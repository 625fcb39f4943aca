/*
 * Adapts the "Convert To MPEG4" frame's Qt widgets to the ConversionControls interface that
 * VideoConversion drives. The page owns that conversion and a 3000 ms timer. The frame's three
 * buttons and the combo box forward to the conversion, with the main window as owner. The timer's
 * ticks call fileSizeTimer_Timer. Sizes arrive as long long but the bar counts in ints, so
 * showProgress picks a divisor that setProgressValue reuses.
 */
#include "video/video_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

#include "controls/xp_progress_bar.h"

namespace corvina::video {

VideoPage::VideoPage(const VideoPageControls& window)
    : QObject(window.window), window_(window), conversion_(*this) {
  fileSizeTimer_.setInterval(3000);
  QObject::connect(&fileSizeTimer_, &QTimer::timeout, this, [this] { conversion_.fileSizeTimer_Timer(); });
  QObject::connect(window_.Combo1, &QComboBox::activated, this,
                   [this](int index) { conversion_.Combo1_Click(window_.Combo1->itemText(index).toStdString()); });
  QObject::connect(window_.Command12, &QPushButton::clicked, this, [this] { conversion_.Command12_Click(window_.window); });
  QObject::connect(window_.Command13, &QPushButton::clicked, this, [this] { conversion_.Command13_Click(window_.window); });
  QObject::connect(window_.Command14, &QPushButton::clicked, this, [this] { conversion_.Command14_Click(window_.window); });
}

void VideoPage::setControlsEnabled(bool enabled) {
  // Disabled while a conversion runs, so a second Convert or a new source cannot start until
  // finish enables them again.
  for (QWidget* control : std::initializer_list<QWidget*>{window_.Command14, window_.Text3, window_.Text4,
                                                          window_.Command12, window_.Command13, window_.Combo1})
    control->setEnabled(enabled);
}

std::string VideoPage::sourceText() const { return window_.Text3->text().toStdString(); }
void VideoPage::setSourceText(const std::string& text) { window_.Text3->setText(QString::fromStdString(text)); }
std::string VideoPage::destinationText() const { return window_.Text4->text().toStdString(); }
void VideoPage::setDestinationText(const std::string& text) { window_.Text4->setText(QString::fromStdString(text)); }

void VideoPage::showProgress(long long maximum) {
  // Kept unscaled: the timer compares it with raw partial-file sizes.
  maximum_ = maximum;
  // Example: a 5,000,000,000-byte source gives 5,000,000,000 / 2,147,483,647 = 2, plus 1 = 3, and
  // a bar maximum of 1,666,666,666, which fits an int; sources up to INT_MAX keep divisor 1.
  divisor_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
  window_.ProgressBar1->setVisible(true);
  window_.ProgressBar1->setValue(0);
  window_.ProgressBar1->setMax(static_cast<int>(maximum / divisor_));
  window_.ProgressBar1->setMin(0);
}

long long VideoPage::progressMaximum() const { return maximum_; }

void VideoPage::setProgressValue(long long value) {
  // Uses the same divisor as the maximum, so 3,000,000,000 bytes of that source show as
  // 1,000,000,000.
  window_.ProgressBar1->setValue(static_cast<int>(value / divisor_));
}

void VideoPage::hideProgress() { window_.ProgressBar1->setVisible(false); }

void VideoPage::setStatus(const std::string& text) { window_.setStatus(QString::fromStdString(text)); }

void VideoPage::setTimerEnabled(bool enabled) {
  if (enabled)
    fileSizeTimer_.start();
  else
    fileSizeTimer_.stop();
}

}  // namespace corvina::video
