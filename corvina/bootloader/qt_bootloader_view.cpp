/*
 * Adapts the main window's status bar and two progress bars to the BootloaderView the workflows
 * drive. Progress bar 1 is the drawn XP bar and bar 2 the standard one. Each is wrapped so that
 * 64-bit byte counts fit the int the widgets take.
 */
#include "qt_bootloader_view.h"

#include <QProgressBar>

#include <algorithm>

#include "controls/status_bar.h"
#include "controls/xp_progress_bar.h"

namespace corvina::bootloader {
namespace {

// Clamps to 0..INT32_MAX, so a negative value shows as 0, while e.g. 81000000 passes unchanged.
int toInt(int64_t v) { return int(std::clamp<int64_t>(v, 0, INT32_MAX)); }

class DrawnBar : public ProgressView {
 public:
  explicit DrawnBar(controls::XP_ProgressBar* bar) : bar_(bar) {}
  void setMax(int64_t max) override { bar_->setMax(toInt(max)); }
  void setValue(int64_t value) override { bar_->setValue(toInt(value)); }
  int64_t value() const override { return bar_->Value(); }
  void setVisible(bool visible) override { bar_->setVisible(visible); }

 private:
  controls::XP_ProgressBar* bar_;
};

class StandardBar : public ProgressView {
 public:
  explicit StandardBar(QProgressBar* bar) : bar_(bar) {}
  void setMax(int64_t max) override { bar_->setMaximum(toInt(max)); }
  // A standard bar ignores a value beyond its maximum; show it full instead.
  void setValue(int64_t value) override { bar_->setValue(std::min(toInt(value), bar_->maximum())); }
  int64_t value() const override { return bar_->value(); }
  void setVisible(bool visible) override { bar_->setVisible(visible); }

 private:
  QProgressBar* bar_;
};

class MainWindowView : public BootloaderView {
 public:
  explicit MainWindowView(const MainWindowControls& window)
      : window_(window), bar1_(window.ProgressBar1), bar2_(window.ProgressBar2) {}
  void setStatus(const std::string& text) override { window_.setStatus(QString::fromStdString(text)); }
  // The line goes to panel 1 of the status bar, whereas setStatus goes through the window's own
  // status function.
  void setStatusLine(const std::string& line) override {
    window_.StatusBar1->setPanelText(1, QString::fromStdString(line));
  }
  ProgressView& progressBar1() override { return bar1_; }
  ProgressView& progressBar2() override { return bar2_; }
  platform::WindowHandle owner() const override { return window_.window; }

 private:
  // This is a copy of the controls' pointers, not of the widgets, so the widgets must outlive the
  // view.
  MainWindowControls window_;
  DrawnBar bar1_;
  StandardBar bar2_;
};

}  // namespace

std::unique_ptr<BootloaderView> makeMainWindowView(const MainWindowControls& window) {
  return std::make_unique<MainWindowView>(window);
}

}  // namespace corvina::bootloader
