/*
 * Connects the platform layer to Qt: installQtEventLoop gives DoEvents and waitForEvents Qt's
 * event processing, and QtDialogs shows message boxes, file dialogs and the folder chooser. Each
 * QtDialogs method first asks answeredWithoutDisplay. On the offscreen platform, unless the object
 * was made with showWithoutDisplay, a message box takes its first button and a file dialog counts
 * as cancelled, each with a line on the error stream. Otherwise the dialog gets owner() as parent,
 * and its Windows start folder and filter are turned into Qt's form. A chosen host path comes back
 * through chosen() as a Windows path, with nullopt meaning cancelled.
 */
#include "qt_platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <iostream>

#include "platform/drives.h"
#include "platform/events.h"
#include "platform/file_system.h"

namespace corvina::platform {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// "BIN (*.bin)|*.bin|All (*.*)|*.*" -> "BIN (*.bin);;All (*.*)" as Qt wants it.
QString qtFilter(const std::string& windowsFilter) {
  QStringList parts = q(windowsFilter).split('|');
  QStringList filters;
  // Parts are read as description and pattern pairs; an odd trailing part has no pattern and is
  // dropped. For example, "Text|*.txt;*.log" gives "Text (*.txt *.log)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // Only the description's text before " (" is kept, so a description that already lists its
    // patterns does not show them twice.
    filters << QString("%1 (%2)").arg(parts[i].section(" (", 0, 0), patterns);
  }
  return filters.join(";;");
}

QString startFolder(const FileDialogRequest& request) {
  // When initialDir resolves to no host path, the folder is empty and the dialog is given the bare
  // file name.
  std::string host = request.initialDir.empty() ? std::string() : resolveHostPath(request.initialDir);
  QString folder = q(host);
  if (!request.fileName.empty()) folder = folder.isEmpty() ? q(request.fileName) : folder + "/" + q(request.fileName);
  return folder;
}

std::optional<std::string> cancelledWithoutDisplay(const std::string& title) {
  std::cerr << title << ": no display, cancelled" << std::endl;
  return std::nullopt;
}

std::optional<std::string> chosen(const QString& hostPath) {
  // Qt gives an empty path when the user cancels.
  if (hostPath.isEmpty()) return std::nullopt;
  std::string windows = windowsPathOfHost(hostPath.toStdString());
  // A host path that windowsPathOfHost cannot name as a Windows path counts as cancelled too.
  if (windows.empty()) return std::nullopt;
  return windows;
}

// The window a dialog belongs to: the active one, else (focus just left a
// closed dialog, say) the program's first visible window, so that a dialog
// never floats apart from the window it speaks for.
QWidget* owner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && (top->windowType() == Qt::Window || top->windowType() == Qt::Dialog)) return top;
  return nullptr;
}

// Offscreen there is nobody to answer a dialog: it would wait forever on a
// window no one sees.
bool noDisplay() { return QGuiApplication::platformName() == "offscreen"; }

}  // namespace

void installQtEventLoop() {
  setDoEventsHandler([] { QCoreApplication::processEvents(); });
  setWaitForEventsHandler([](unsigned long maxMilliseconds) {
    // Pending events are handled first, so a zero wait still runs them once and then returns.
    QCoreApplication::processEvents();
    if (maxMilliseconds == 0) return;
    // A nested loop sleeps until an event comes or the time is up.
    QEventLoop loop;
    // The timer's context is the loop, so its quit call is dropped if the loop is gone first.
    QTimer::singleShot(std::chrono::milliseconds(maxMilliseconds), &loop, &QEventLoop::quit);
    loop.exec();
  });
}

MsgAnswer answerWithoutDisplay(const std::string& text, MsgButtons buttons, const std::string& title) {
  // The default button is the first one, as on Windows.
  MsgAnswer answer = buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes : MsgAnswer::OK;
  std::cerr << title << ": " << text << " [" << (answer == MsgAnswer::Yes ? "Yes" : "OK") << "]" << std::endl;
  return answer;
}

// Skips display only when the platform is offscreen and the object was not made to show dialogs
// anyway.
bool QtDialogs::answeredWithoutDisplay() const { return !showWithoutDisplay_ && noDisplay(); }

MsgAnswer QtDialogs::messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) {
  if (answeredWithoutDisplay()) return answerWithoutDisplay(text, buttons, title);
  QMessageBox box(owner());
  box.setWindowTitle(q(title));
  // Texts are plain: a tool's reason or a file name may hold '<'.
  box.setTextFormat(Qt::PlainText);
  box.setText(q(text));
  switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
  }
  switch (buttons) {
    case MsgButtons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::OK;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    // Cancel, Escape or closing the box lands here; a YesNo box has no Cancel, so it answers No
    // instead.
    default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
  }
}

std::optional<std::string> QtDialogs::openFile(const FileDialogRequest& request) {
  if (answeredWithoutDisplay()) return cancelledWithoutDisplay(request.title);
  return chosen(QFileDialog::getOpenFileName(owner(), q(request.title), startFolder(request),
                                             qtFilter(request.filter)));
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogRequest& request) {
  if (answeredWithoutDisplay()) return cancelledWithoutDisplay(request.title);
  QFileDialog dialog(owner(), q(request.title), startFolder(request), qtFilter(request.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Qt wants the suffix without its dot, so ".txt" becomes "txt", while "txt" stays as it is.
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(q(request.defaultExt).remove(0, request.defaultExt[0] == '.' ? 1 : 0));
  // A rejected dialog, or an accepted one with no selected file, counts as cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosen(dialog.selectedFiles().first());
}

std::optional<std::string> QtDialogs::chooseFolder(const std::string& title) {
  if (answeredWithoutDisplay()) return cancelledWithoutDisplay(title);
  // No start folder is given, so Qt picks the folder it starts in.
  return chosen(QFileDialog::getExistingDirectory(owner(), q(title)));
}

}  // namespace corvina::platform
