// Brannock end to end: the real host loads it, its window copies the ticked
// module archives to the iPod, the real batch interpreter runs its batch file
// and the real UnRAR.exe unpacks them.
#include <QApplication>
#include <QAction>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch_text.h"
#include "controls/status_bar.h"
#include "platform/batch/batch_interpreter.h"
#include "platform/file_faults.h"
#include "platform/text_file.h"
#include "pluginhost/plugin_host.h"
#include "rar_builder.h"
#include "window/main_menu.h"
#include "testing/test_clock.h"
#include "ui_fixture.h"

namespace corvina::testing {
namespace {

namespace fs = std::filesystem;

TEST(BatchText, LinesForADrive) {
  std::string text = brannock::batchText("E:", "Z:\\app\\plugins");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size());  // the last line ends with CR LF too
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "@REM ------- BEGIN EXTRACT ----------------", "@setlocal", "@echo off",
                       "set path=\"Z:\\app\\plugins\\DecompressionFiles\\\";%path%", "E:",
                       "if errorlevel 1 goto :eof", "cd Modules", "if errorlevel 1 goto :eof",
                       "for /F \"delims=\" %%i in ('dir /s/b *.rar') do call :do_extract \"%%i\"", "goto :eof",
                       ": do_extract", "echo %1", "unrar x %1 /y", "if errorlevel 1 goto :eof", "del %1",
                       "move E:\\Modules\\%~1.extractedIPL E:\\Modules\\%1", "popd",
                       "Rem ------- END EXTRACE ------------------"}));
  EXPECT_EQ(brannock::startScriptText(), "mv /mnt/Modules/* /usr/lib/\r\nrm /mnt/start\r\n");
}

class BrannockTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    setenv("CORVINA_CLASS_REGISTRY", (folder.path() / "classes").c_str(), 1);
    fs::path application = folder.mkdir(appName);
    platform::setApplicationFolder(platform::toWindowsPath(application.string()));
    plugins = folder.mkdir(appName + "/plugins");
    fs::copy_file(BRANNOCK_LIBRARY, plugins / "Brannock.dll");
    folder.mkdir(appName + "/plugins/DecompressionFiles");
    fs::copy_file(UNRAR_PROGRAM, plugins / "DecompressionFiles/UnRAR.exe");
    folder.mkdir(appName + "/plugins/modules");
    const char* names[] = {"alpha.rar", "beta.rar", "gamma.rar"};
    for (const char* name : names) {
      std::string module = fs::path(name).stem().string();
      RarBuilder().file(module + "\\" + module + ".so", "code of " + module).writeTo((plugins / "modules" / name).string());
    }
    // Registered as the build or the demo does it.
    std::string command = std::string(REGSVR_PROGRAM) + " /s " + (plugins / "Brannock.dll").string();
    ASSERT_EQ(std::system(command.c_str()), 0);

    // The batch file runs to its end when it is started, its output kept.
    platform::setBatchRunner([this](const std::string& file, const std::string& parameters, const std::string& where) {
      int fd = ::open((folder.path() / "batch-output.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      batch::BatchInterpreter interpreter(fd);
      interpreter.runFile(file, {parameters}, where);
      ::close(fd);
      ++batchRuns;
      return 0;
    });
    clock.setOnAdvance([this](unsigned long) {
      // The window's timer fires with each second of the test clock.
      if (form && timer()->isActive()) QMetaObject::invokeMethod(timer(), "timeout");
    });
  }
  void TearDown() override {
    platform::setBatchRunner(nullptr);
    MainWindowFixture::TearDown();
    unsetenv("CORVINA_CLASS_REGISTRY");
  }

  // The plug-in's window, found as the host's user sees it; its controls by name.
  QWidget* openWindow() {
    window->Command3->click();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "Brannock_Form" && w->isVisible()) return w;
    return nullptr;
  }
  template <typename T>
  T* part(const char* name) {
    T* found = form->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QTimer* timer() { return part<QTimer>("Timer1"); }
  QTreeWidget* list() { return part<QTreeWidget>("ListView1"); }
  QPushButton* done() { return part<QPushButton>("Command1"); }
  // Brannock carries its own copy of the status bar control (same class, its
  // own meta-object), so it is found as a widget.
  controls::StatusBar* status() { return static_cast<controls::StatusBar*>(part<QWidget>("StatusBar1")); }
  QProgressBar* bar() { return part<QProgressBar>("ProgressBar1"); }

  void tick(int ticks) {
    for (int i = 0; i < ticks; ++i) clock.advance(1000);
  }

  // Ticks the named modules, presses "Done" and waits out the five ticks;
  // what the window said then.
  void installTicked(const std::vector<std::string>& names, const std::string& expectedReport) {
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list()->topLevelItem(i);
      bool wanted = std::find(names.begin(), names.end(), item->text(0).toStdString()) != names.end();
      item->setCheckState(0, wanted ? Qt::Checked : Qt::Unchecked);
    }
    done()->click();
    dialogs.expectMessage(expectedReport);
    tick(5);
    dialogs.verifyAllShown();
  }
  // The names of the list in its order, those given first.
  std::vector<std::string> inListOrder(const std::vector<std::string>& names) {
    std::vector<std::string> ordered;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
      std::string name = list()->topLevelItem(i)->text(0).toStdString();
      if (std::find(names.begin(), names.end(), name) != names.end()) ordered.push_back(name);
    }
    return ordered;
  }

  std::string appName = "app";
  fs::path plugins;
  int batchRuns = 0;
  TestClock clock;
  QWidget* form = nullptr;
};

TEST_F(BrannockTest, RegistersAsTheModulePluginAndSaysSoOnStartUp) {
  ASSERT_TRUE(start());
  const QList<QAction*>& entries = window->mainMenu()->mnuPluginList;
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[1]->text(), "Module Plugin");
  EXPECT_EQ(tagOf(entries[1]), "0.1");
  EXPECT_EQ(window->plugInList->topLevelItemCount(), 0);
  dialogs.expectMessage("Module Plugin was loaded successfully - Halvek");
  entries[1]->trigger();
  dialogs.verifyAllShown();
}

TEST_F(BrannockTest, TheWindowsControlsAtTheirPlaces) {
  ASSERT_TRUE(start());
  form = openWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Form1");
  EXPECT_EQ(form->size(), QSize(6195 / 15, 4215 / 15));
  struct Place {
    QWidget* control;
    int left, top, width, height;
  } places[] = {{part<QListWidget>("File1"), 120, 360, 2535, 3015},
                {list(), 2880, 360, 3255, 3015},
                {part<QTextEdit>("RichTextBox1"), 120, 3480, 2535, 495},
                {part<QPushButton>("Command2"), 2880, 3480, 1575, 375},
                {done(), 4560, 3480, 1575, 375}};
  for (const Place& p : places)
    EXPECT_EQ(p.control->geometry(), QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15))
        << p.control->objectName().toStdString();
  EXPECT_EQ(done()->text(), "Done");
  EXPECT_EQ(part<QPushButton>("Command2")->text(), "Cancel");
  EXPECT_FALSE(part<QTextEdit>("RichTextBox1")->isVisible());
  EXPECT_EQ(timer()->interval(), 1000);
  EXPECT_FALSE(timer()->isActive());
  // The progress bar lies over panel 2 of the status bar, at the bottom.
  EXPECT_EQ(status()->geometry().bottom(), form->height() - 1);
  EXPECT_GE(bar()->y(), status()->y());
  EXPECT_GE(bar()->x(), status()->x() + status()->panelLeft(2) / 15);
  QListWidget* files = part<QListWidget>("File1");
  EXPECT_EQ(files->count(), 3);
  ASSERT_EQ(list()->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list()->topLevelItem(i)->text(0), files->item(i)->text());
    EXPECT_EQ(list()->topLevelItem(i)->checkState(0), Qt::Unchecked);
  }
}

TEST_F(BrannockTest, InstallsTheTickedModulesEndToEnd) {
  ASSERT_TRUE(start());
  form = openWindow();
  ASSERT_NE(form, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(list()->topLevelItem(i)->text(0).toStdString());
  list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  list()->topLevelItem(2)->setCheckState(0, Qt::Checked);
  fs::path modules = fs::path(ipodFolder) / "Modules";
  ASSERT_FALSE(fs::exists(modules));

  done()->click();
  EXPECT_EQ(batchRuns, 1);
  // The batch file and the start script, byte for byte.
  std::string pluginFolder = platform::applicationFolder() + "\\plugins";
  EXPECT_EQ(readFile(fs::path(ipodFolder) / "bat.bat"), brannock::batchText("E:", pluginFolder) + "\r\n");
  EXPECT_EQ(readFile(fs::path(ipodFolder) / "start"), "mv /mnt/Modules/* /usr/lib/\r\nrm /mnt/start\r\n\r\n");
  // The ticked archives were copied, unpacked where UnRAR ran and deleted;
  // the batch's move line fails on each, as its two joined drives make it.
  for (int i = 0; i < 3; ++i) {
    std::string module = fs::path(names[i]).stem().string();
    EXPECT_FALSE(fs::exists(modules / names[i])) << names[i];
    EXPECT_EQ(fs::exists(modules / module / (module + ".so")), i > 0) << names[i];
  }
  EXPECT_EQ(readFile(modules / "beta/beta.so"), "code of beta");
  std::string output = readFile(folder.path() / "batch-output.txt");
  EXPECT_NE(output.find("\"E:\\Modules\\beta.rar\"\r\n"), std::string::npos) << output;
  size_t failedMoves = 0;
  for (size_t at = 0; (at = output.find("volume label syntax is incorrect", at)) != std::string::npos; ++at)
    ++failedMoves;
  EXPECT_EQ(failedMoves, 2u) << output;

  // "Done!" five ticks after "Done", and the batch file is gone.
  EXPECT_TRUE(timer()->isActive());
  tick(4);
  EXPECT_EQ(status()->panelText(1), "Status: Processing ...");
  EXPECT_EQ(bar()->value(), 5);
  EXPECT_EQ(bar()->maximum(), 6);
  dialogs.expectMessage("Done!");
  tick(1);
  dialogs.verifyAllShown();
  EXPECT_FALSE(timer()->isActive());
  EXPECT_EQ(status()->panelText(1), "Status: Idle");
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_FALSE(fs::exists(fs::path(ipodFolder) / "bat.bat"));
}

TEST_F(BrannockTest, ASecondDoneWaitsAgainAndAMissingBatchFileIsNoFault) {
  ASSERT_TRUE(start());
  form = openWindow();
  ASSERT_NE(form, nullptr);
  // Nothing ticked: nothing copied, but the batch, the script and the wait run.
  done()->click();
  EXPECT_EQ(batchRuns, 1);
  EXPECT_TRUE(fs::is_directory(fs::path(ipodFolder) / "Modules"));
  EXPECT_TRUE(fs::exists(fs::path(ipodFolder) / "start"));
  dialogs.expectMessage("Done!");
  tick(5);
  dialogs.verifyAllShown();

  done()->click();
  fs::remove(fs::path(ipodFolder) / "bat.bat");  // gone before the wait ends
  tick(4);
  EXPECT_TRUE(timer()->isActive());
  dialogs.expectMessage("Done!");
  tick(1);
  dialogs.verifyAllShown();
  EXPECT_FALSE(timer()->isActive());

  // "Cancel" unloads the window; the next "Install Modules" loads it afresh.
  list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  part<QPushButton>("Command2")->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  form = openWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(list()->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

TEST_F(BrannockTest, ModulesThatWereNotInstalledAreNamedInPlaceOfDone) {
  fs::path mark = folder.path() / "impostor-ran";
  const std::string impostor = "#!/bin/sh\necho ran >> '" + mark.string() + "'\n";
  // Unpacked first: programs named like the extractor, runnable.
  RarBuilder()
      .unixFile("unrar.exe", impostor, 0100755)
      .file("unrar.bat", "@echo ran >> Z:" + mark.string() + "\r\n")
      .writeTo((plugins / "modules/aaa hijack.rar").string());
  RarBuilder().file("spaced\\spaced.so", "code").writeTo((plugins / "modules/my module.rar").string());
  std::string damaged = RarBuilder().file("broken.so", "broken code").bytes();
  damaged[damaged.find("broken.so")] = 'B';
  folder.write(appName + "/plugins/modules/broken.rar", damaged);
  RarBuilder().file("x\nZ:*.rar", "x").file("named.so", "n").writeTo((plugins / "modules/bad names.rar").string());
  folder.write(appName + "/plugins/modules/vanished.rar", "");
  ASSERT_TRUE(start());
  form = openWindow();
  ASSERT_NE(form, nullptr);
  fs::remove(plugins / "modules/vanished.rar");  // gone before it is copied

  std::vector<std::string> ticked{"aaa hijack.rar", "my module.rar", "broken.rar", "bad names.rar", "vanished.rar",
                                  "beta.rar"};
  std::string expected = "Modules installed: 3 of 6.\r\nNot installed:";
  for (const std::string& name : inListOrder(ticked)) {
    if (name == "vanished.rar") expected += "\r\nvanished.rar (it could not be copied to the iPod)";
    if (name == "broken.rar" || name == "bad names.rar")
      expected += "\r\n" + name + " (it could not be unpacked; it stays in E:\\Modules)";
  }
  installTicked(ticked, expected);
  fs::path modules = fs::path(ipodFolder) / "Modules";
  EXPECT_FALSE(fs::exists(mark)) << readFile(folder.path() / "batch-output.txt");
  EXPECT_EQ(readFile(modules / "spaced/spaced.so"), "code");
  EXPECT_EQ(readFile(modules / "beta/beta.so"), "code of beta");
  // An archive is deleted only once it was unpacked whole.
  for (const char* gone : {"aaa hijack.rar", "my module.rar", "beta.rar"}) EXPECT_FALSE(fs::exists(modules / gone));
  for (const char* kept : {"broken.rar", "bad names.rar"}) EXPECT_TRUE(fs::exists(modules / kept));
  // What the device holds is never runnable on the computer.
  EXPECT_EQ(fs::status(modules / "unrar.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(BrannockTest, StopsWithAMessageWhenTheModulesFolderCannotBeMade) {
  folder.write("ipod/Backups/photos.rar", RarBuilder().file("photo.jpg", "jpeg").bytes());
  folder.write("ipod/music.rar", RarBuilder().file("song.mp3", "mp3").bytes());
  ASSERT_TRUE(start());
  form = openWindow();
  ASSERT_NE(form, nullptr);
  list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  platform::injectFileFault(platform::FileStep::CreateFolder);
  dialogs.expectMessage("E:\\Modules could not be made on the iPod. No module was installed.");
  done()->click();
  dialogs.verifyAllShown();
  platform::clearFileFaults();
  EXPECT_EQ(batchRuns, 0);
  EXPECT_FALSE(timer()->isActive());
  for (const char* untouched : {"Backups/photos.rar", "music.rar"})
    EXPECT_TRUE(fs::exists(fs::path(ipodFolder) / untouched)) << untouched;
  for (const char* unmade : {"bat.bat", "start", "photo.jpg", "song.mp3"})
    EXPECT_FALSE(fs::exists(fs::path(ipodFolder) / unmade)) << unmade;
}

TEST_F(BrannockTest, TheOutcomeWaitsForTheBatchFileToEnd) {
  // A slow extractor, in a batch that runs in a process of its own.
  fs::path real = plugins / "DecompressionFiles/real-unrar";
  fs::rename(plugins / "DecompressionFiles/UnRAR.exe", real);
  std::ofstream(plugins / "DecompressionFiles/UnRAR.exe") << "#!/bin/sh\nsleep 2\nexec '" << real.string() << "' \"$@\"\n";
  fs::permissions(plugins / "DecompressionFiles/UnRAR.exe", fs::perms::owner_all);
  platform::setBatchRunner(nullptr);
  ASSERT_TRUE(start());
  form = openWindow();
  ASSERT_NE(form, nullptr);
  list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  done()->click();
  int batch = platform::lastShellLaunch().pid;
  ASSERT_GT(batch, 0);
  tick(5);  // five seconds of the window's clock, while the batch still runs
  EXPECT_TRUE(timer()->isActive());
  EXPECT_EQ(bar()->value(), 6);
  for (int i = 0; i < 1000 && platform::programRunning(batch); ++i) usleep(10000);
  ASSERT_FALSE(platform::programRunning(batch));
  dialogs.expectMessage("Done!");
  tick(1);
  dialogs.verifyAllShown();
  EXPECT_FALSE(timer()->isActive());
}

// An application folder whose path Windows-1252 cannot write.
class BrannockNonLatinFolderTest : public BrannockTest {
 protected:
  BrannockNonLatinFolderTest() { appName = "Программы"; }
};

TEST_F(BrannockNonLatinFolderTest, TheExtractorIsFoundThroughTheShortPath) {
  ASSERT_TRUE(start());
  form = openWindow();
  ASSERT_NE(form, nullptr);
  installTicked({"beta.rar"}, "Done!");
  EXPECT_EQ(readFile(fs::path(ipodFolder) / "Modules/beta/beta.so"), "code of beta");
  std::string text = brannock::batchText("E:", platform::applicationFolder() + "\\plugins");
  EXPECT_NE(text.find("~1\\plugins\\DecompressionFiles\\\""), std::string::npos) << text;
  EXPECT_EQ(platform::toWindows1252(text), text);
}

}  // namespace
}  // namespace corvina::testing
