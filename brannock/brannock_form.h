// Brannock_Form: the module list. The user ticks module archives and presses
// "Done"; they are copied to the iPod, a batch file unpacks them there, the
// start script moves them into place at the device's next start. A wait of
// five seconds at least, and until the batch file has ended, stands for the
// unpacking; then the window says which modules were not installed.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "install_report.h"

class QListWidget;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;

namespace corvina::controls {
class StatusBar;
}

namespace brannock {

class Brannock_Form : public QWidget {
  Q_OBJECT
 public:
  // `pluginFolder`: the folder that holds Brannock.dll (a Windows path).
  explicit Brannock_Form(std::string pluginFolder);

  // Stores the iPod's drive; called before the window is first shown.
  void getInfo(const std::string& drive);
  // Shows the window, loading it first when it is not loaded yet.
  void Show();

  // The timer's tick (every 1000 ms while Timer1 runs).
  void Timer1_Timer();

  QListWidget* File1 = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QTextEdit* RichTextBox1 = nullptr;
  QPushButton* Command1 = nullptr;  // "Done"
  QPushButton* Command2 = nullptr;  // "Cancel"
  QProgressBar* ProgressBar1 = nullptr;
  corvina::controls::StatusBar* StatusBar1 = nullptr;
  QTimer* Timer1 = nullptr;

  const std::string& path() const { return path_; }
  int tick() const { return tick_; }

 private:
  void Form_Load();
  void Command1_Click();
  void Command2_Click();

  std::string pluginFolder_;
  std::string path_;
  std::string batchText_;  // what RichTextBox1 shows, with its CR LF line ends
  std::vector<ModuleOutcome> outcomes_;  // the ticked modules of the last "Done"
  int batchPid_ = 0;                     // the batch file's interpreter, 0 when unknown
  static constexpr int kLongestWait = 600;  // ticks
  int tick_ = 0;
  bool loaded_ = false;
};

}  // namespace brannock
