// Every kind of dialog the program opens, opened over each page of the main
// window, must be readable: its texts reach a contrast ratio of 4.5:1 (WCAG
// AA) against what lies behind them, and so do the ticks of check boxes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <functional>

#include "controls/tab_button.h"
#include "controls/tab_button2.h"
#include "controls/tab_menu.h"
#include "platform/qt_platform.h"
#include "ui_fixture.h"

namespace corvina::testing {
namespace {

double luminance(const QColor& colour) {
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a label or a check box caption is drawn on: the nearest widget that
// fills its background, else the window.
QColor backgroundBehind(const QWidget* widget) {
  const QWidget* w = widget->parentWidget();
  while (w && !w->autoFillBackground() && !w->isWindow()) w = w->parentWidget();
  if (!w) w = widget;
  return w->palette().color(QPalette::Active, w->backgroundRole());
}

// The texts of a window (and the ticks of its check boxes) whose contrast
// is below 4.5:1, one line each.
QStringList unreadableParts(QWidget* window) {
  QStringList faults;
  auto check = [&](QWidget* w, const QString& part, const QColor& fore, const QColor& back) {
    double ratio = contrast(fore, back);
    if (ratio < 4.5)
      faults << QString("%1 %2 '%3' %4: %5 on %6 = %7:1")
                    .arg(window->windowTitle(), w->metaObject()->className(), w->objectName(), part, fore.name(),
                         back.name())
                    .arg(ratio, 0, 'f', 2);
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    const QPalette& p = w->palette();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!label->text().isEmpty()) check(w, "text", p.color(QPalette::Active, w->foregroundRole()), backgroundBehind(w));
    } else if (qobject_cast<QCheckBox*>(w)) {
      check(w, "caption", p.color(QPalette::Active, QPalette::WindowText), backgroundBehind(w));
      check(w, "tick", p.color(QPalette::Active, QPalette::Text), p.color(QPalette::Active, QPalette::Base));
    } else if (qobject_cast<QPushButton*>(w)) {
      check(w, "caption", p.color(QPalette::Active, QPalette::ButtonText), p.color(QPalette::Active, QPalette::Button));
    } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
      check(w, "text", p.color(QPalette::Active, QPalette::Text), p.color(QPalette::Active, QPalette::Base));
    }
  }
  return faults;
}

class DialogContrastTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    platform::setDialogs(&qtDialogs);
  }
  void TearDown() override {
    platform::setDialogs(nullptr);
    MainWindowFixture::TearDown();
  }

  // Runs `open`, which opens one modal dialog (or a few in turn); each is
  // checked and closed. Returns how many were seen.
  int openAndCheck(const QString& page, const std::function<void()>& open) {
    int seen = 0;
    QTimer poll;  // gone with this call, so it never fires afterwards
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      ++seen;
      EXPECT_EQ(dialog->parentWidget(), window.get()) << dialog->windowTitle().toStdString();
      for (const QString& fault : unreadableParts(dialog))
        ADD_FAILURE() << page.toStdString() << ": " << fault.toStdString();
      qobject_cast<QDialog*>(dialog)->reject();
    });
    poll.start(5);
    // As on a desktop, the window the user works in is the active one.
    QApplication::setActiveWindow(window.get());
    open();
    return seen;
  }

  platform::QtDialogs qtDialogs{true};
};

TEST_F(DialogContrastTest, EveryDialogOverEveryPageIsReadable) {
  ASSERT_TRUE(start());
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), window.get());

  using platform::MsgButtons;
  using platform::MsgIcon;
  const char* pages[] = {"About", "Bootloader", "Instillation", "iPod", "Other"};
  for (int tab = 1; tab <= 5; ++tab) {
    const char* page = pages[tab - 1];
    click(window->TabMenu->tab(tab));
    // The page's own check boxes show their ticks.
    EXPECT_EQ(unreadableParts(window.get()).filter("tick").join("\n").toStdString(), "") << page;
    for (MsgIcon icon : {MsgIcon::None, MsgIcon::Critical, MsgIcon::Question, MsgIcon::Exclamation,
                         MsgIcon::Information})
      EXPECT_EQ(openAndCheck(page, [&] { platform::dialogs().messageBox("Do you have a loader.cfg?", MsgButtons::YesNoCancel, icon, "Corvina"); }), 1);
    EXPECT_EQ(openAndCheck(page, [&] { platform::dialogs().openFile({"Select File To Open", "BIN (*.bin)|*.bin", ".bin", "", "", 0}); }), 1);
    EXPECT_EQ(openAndCheck(page, [&] { platform::dialogs().saveFile({"Select a location to output", "BIN (*.bin)|*.bin", ".bin", "", "bootpartition.bin", 0}); }), 1);
    EXPECT_EQ(openAndCheck(page, [&] { platform::dialogs().chooseFolder("Browse Music Export Folder"); }), 1);
  }
  // Real buttons: "Copy All" asks for a folder, then says none was chosen;
  // "Load/Make File" asks whether there is a loader.cfg.
  click(window->TabMenu->tab(4));
  EXPECT_EQ(openAndCheck("iPod", [&] { control<QPushButton>("Command11")->click(); }), 2);
  click(window->TabMenu->tab(2));
  click(window->TabButton21, QPoint(window->TabButton21->width() * 3 / 4, window->TabButton21->height() / 2));
  EXPECT_GE(openAndCheck("Bootloader", [&] { control<QPushButton>("loadiPodCfg")->click(); }), 1);
}

}  // namespace
}  // namespace corvina::testing
