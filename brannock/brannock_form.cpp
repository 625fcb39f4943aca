#include "brannock_form.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include "batch_text.h"
#include "controls/status_bar.h"
#include "controls/theme.h"
#include "install_report.h"
#include "mod_prog.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/shell_execute.h"
#include "platform/text_file.h"

namespace brannock {
namespace {

using corvina::controls::toPixels;
namespace platform = corvina::platform;

template <typename T>
T* place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new T(parent);
  control->setObjectName(name);
  control->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
  return control;
}

void msgBox(const std::string& text) {
  platform::dialogs().messageBox(text, platform::MsgButtons::OK, platform::MsgIcon::None, "Brannock");
}

// Each step of loading and of "Done" may fail; a failing step is passed over
// and the next one runs.
template <typename Step>
void tryStep(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

Brannock_Form::Brannock_Form(std::string pluginFolder) : pluginFolder_(std::move(pluginFolder)) {
  setObjectName("Brannock_Form");
  setWindowTitle("Form1");
  setAttribute(Qt::WA_DeleteOnClose);
  resize(toPixels(6195), toPixels(4215));

  File1 = place<QListWidget>(this, "File1", 120, 360, 2535, 3015);
  ListView1 = place<QTreeWidget>(this, "ListView1", 2880, 360, 3255, 3015);
  ListView1->setHeaderHidden(true);
  ListView1->setRootIsDecorated(false);
  RichTextBox1 = place<QTextEdit>(this, "RichTextBox1", 120, 3480, 2535, 495);
  RichTextBox1->setAcceptRichText(false);
  RichTextBox1->hide();
  Command2 = place<QPushButton>(this, "Command2", 2880, 3480, 1575, 375);
  Command2->setText("Cancel");
  Command1 = place<QPushButton>(this, "Command1", 4560, 3480, 1575, 375);
  Command1->setText("Done");
  ProgressBar1 = place<QProgressBar>(this, "ProgressBar1", 3000, 120, 1455, 255);
  ProgressBar1->setTextVisible(false);
  StatusBar1 = new corvina::controls::StatusBar({1800}, this);
  StatusBar1->setObjectName("StatusBar1");
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void Brannock_Form::getInfo(const std::string& drive) { path_ = drive; }

void Brannock_Form::Show() {
  if (!loaded_) Form_Load();
  show();
}

void Brannock_Form::Form_Load() {
  loaded_ = true;
  tryStep([&] {
    batchText_ = batchText(path_, pluginFolder_);
    RichTextBox1->setPlainText(QString::fromStdString(batchText_));
  });
  std::vector<std::string> files;
  tryStep([&] {
    files = platform::listFiles(pluginFolder_ + "\\modules", "").value_or(std::vector<std::string>{});
    for (const std::string& file : files) File1->addItem(QString::fromStdString(file));
  });
  tryStep([&] {
    for (int i = 0; i < File1->count(); ++i) {
      auto* item = new QTreeWidgetItem(ListView1, QStringList{File1->item(i)->text()});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
    }
  });
  tick_ = 1;
  tryStep([&] { placeProgressBar(ProgressBar1, StatusBar1, 2); });
  ProgressBar1->hide();
}

void Brannock_Form::Command1_Click() {
  const std::string modules = path_ + "\\Modules";
  tryStep([&] {
    if (!platform::folderExists(modules)) platform::createFolder(modules);
  });
  // Without its Modules folder the batch file would unpack and delete the
  // archives of the drive's root: nothing runs.
  if (!platform::folderExists(modules)) {
    msgBox(modules + " could not be made on the iPod. No module was installed.");
    return;
  }
  outcomes_.clear();
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    tryStep([&] {
      if (platform::fileExists(modules + "\\bat.bat")) platform::deleteFile(modules + "\\bat.bat");
    });
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    if (item->checkState(0) != Qt::Checked) continue;
    std::string name = item->text(0).toStdString();
    outcomes_.push_back({name, ModuleOutcome::NotCopied});
    tryStep([&] {
      platform::copyFile(pluginFolder_ + "\\Modules\\" + name, modules + "\\" + name, true);
      outcomes_.back().result = ModuleOutcome::NotUnpacked;  // until the batch file has deleted it
    });
  }
  // Written as one record: the text and one further CR LF.
  std::string batchFile = path_ + "\\bat.bat";
  batchPid_ = 0;
  tryStep([&] { platform::writeTextFile(batchFile, batchText_ + "\r\n"); });
  tryStep([&] {
    if (platform::ShellExecuteA(this, "open", batchFile, "", "", platform::SW_HIDE) > 32)
      batchPid_ = platform::lastShellLaunch().pid;
  });
  tryStep([&] { platform::writeTextFile(path_ + "\\start", startScriptText() + "\r\n"); });
  // A second "Done" on the same window waits its five ticks again.
  tick_ = 1;
  Timer1->start();
}

void Brannock_Form::Timer1_Timer() {
  ++tick_;
  ProgressBar1->show();
  StatusBar1->setPanelText(1, "Status: Processing ...");
  ProgressBar1->setMaximum(6);
  ProgressBar1->setValue(std::min(tick_, 6));
  if (tick_ < 6) return;
  // The outcome is known once the batch file has ended (or after ten
  // minutes, when it is no longer waited for).
  if (tick_ < kLongestWait && platform::programRunning(batchPid_)) return;
  // The batch file may never have been written (a write-protected device).
  tryStep([&] {
    if (platform::fileExists(path_ + "\\bat.bat")) platform::deleteFile(path_ + "\\bat.bat");
  });
  Timer1->stop();
  // The batch file deletes an archive only once it was unpacked.
  for (ModuleOutcome& outcome : outcomes_)
    if (outcome.result == ModuleOutcome::NotUnpacked && !platform::fileExists(path_ + "\\Modules\\" + outcome.name))
      outcome.result = ModuleOutcome::Unpacked;
  msgBox(installReport(outcomes_, path_ + "\\Modules"));
  StatusBar1->setPanelText(1, "Status: Idle");
  ProgressBar1->setValue(0);
  ProgressBar1->hide();
}

void Brannock_Form::Command2_Click() { close(); }

}  // namespace brannock
