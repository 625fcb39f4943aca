/*
 * Tests the batch interpreter by writing each script to the fixed drive F:, running it with its
 * output sent to a file, and comparing that file with the expected text. The fixture maps E: to a
 * removable folder and F: to a fixed one through CORVINA_DRIVES, and reloads the drive map around
 * each test so that the programs a batch starts see the same letters. The cases cover echo, set,
 * setlocal, call and goto, if, dir inside for /F, del and move, where a program name is looked up,
 * and how ShellExecuteA hands a batch file to the interpreter.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/batch/batch_interpreter.h"
#include "platform/drives.h"
#include "platform/shell_execute.h"
#include "rar_builder.h"
#include "testing/temp_folder.h"

namespace corvina::testing {
namespace {

namespace fs = std::filesystem;

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drive map reaches the programs the batch starts through the
    // environment.
    drives = "E:=" + folder.mkdir("ipod").string() + ":removable;F:=" + folder.mkdir("disk").string() + ":fixed";
    setenv("CORVINA_DRIVES", drives.c_str(), 1);
    // drives() keeps the first map it loads, so the map has to be reloaded after the variable
    // changes, or the letters would still name the host's volumes.
    platform::reloadDrives();
  }
  void TearDown() override {
    // Unsetting and reloading here means a later test starts from the host's own map, not from
    // this test's folders.
    unsetenv("CORVINA_DRIVES");
    platform::reloadDrives();
  }

  // Runs a script (lines joined with CR LF) from F:\; its output.
  std::string run(const std::string& script, std::vector<std::string> arguments = {},
                  const std::string& folderName = "F:\\") {
    // Under the map, disk/test.bat is F:\test.bat, so every run overwrites the same file and the
    // last recursion case can call it by that name.
    folder.write("disk/test.bat", script);
    fs::path outputFile = folder.path() / "output.txt";
    // O_TRUNC empties the file left by the previous run in the same test, so each call returns
    // only its own output.
    int fd = ::open(outputFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    batch::BatchInterpreter interpreter(fd);
    status = interpreter.runFile("F:\\test.bat", arguments, folderName);
    ::close(fd);
    return readFile(outputFile);
  }

  TempFolder folder;
  std::string drives;
  int status = 0;
};

TEST_F(BatchTest, CommandsOfTheSystemsBatchFiles) {
  // A few expected outputs hinge on details: "echo." prints an empty line, and a bare "echo"
  // prints "ECHO is off."; %1 keeps the quotes while %~1 drops them; the label ": sub", written
  // with a blank, is still found; and "echo on" is echoed with the prompt F:\> before "@echo off"
  // silences the script.
  struct Case {
    const char* script;
    const char* output;
  } cases[] = {
      {"@echo off\r\necho hello  world\r\necho.\r\necho\r\n", "hello  world\r\n\r\nECHO is off.\r\n"},
      {"@echo off\r\nREM nothing\r\nRem nothing\r\nset name=one\r\necho [%name%] [%unset%] 100%%\r\n",
       "[one] [] 100%\r\n"},
      {"@echo off\r\nsetlocal\r\nset a=1\r\nendlocal\r\necho [%a%]\r\n", "[]\r\n"},
      {"@echo off\r\ncall :sub \"E:\\a b.rar\" two\r\necho back\r\ngoto :eof\r\n: sub\r\necho %1 %~1 %2\r\n"
       "goto :eof\r\necho never\r\n",
       "\"E:\\a b.rar\" E:\\a b.rar two\r\nback\r\n"},
      {"@echo off\r\ngoto later\r\necho skipped\r\n:later\r\necho here\r\n", "here\r\n"},
      {"@echo off\r\nnosuchprogram /x\r\necho still running\r\n",
       "'nosuchprogram' is not recognized as an internal or external command,\r\noperable program or batch "
       "file.\r\nstill running\r\n"},
      {"@echo off\r\nE:\r\ncd\r\ncd Missing\r\nQ:\r\ncd\r\npopd\r\n",
       "E:\\\r\nThe system cannot find the path specified.\r\nThe system cannot find the drive specified.\r\nE:\\\r\n"},
      {"echo on\r\n@echo off\r\n", "F:\\>echo on\r\n"},
      // A batch that calls itself without end is stopped whole.
      {"@echo off\r\n:again\r\ncall :again\r\necho never\r\n", "Batch recursion exceeds stack limits.\r\n"},
      {"@echo off\r\ncall F:\\test.bat\r\n", "Batch recursion exceeds stack limits.\r\n"},
  };
  // Each case writes test.bat again and runs it in a fresh interpreter, so no variable, folder or
  // label carries over from one case to the next.
  for (const Case& c : cases) EXPECT_EQ(run(c.script), c.output) << c.script;
  // The batch's path starts as the host's search path in Windows form.
  EXPECT_EQ(run("@echo off\r\nset path=\"F:\\tools\\\";%path%\r\necho %PATH%\r\n").rfind("\"F:\\tools\\\";Z:\\", 0), 0u);
}

TEST_F(BatchTest, FilesAreListedDeletedAndMoved) {
  folder.write("ipod/Modules/b.RAR", "b");
  folder.write("ipod/Modules/a.rar", "a");
  folder.write("ipod/Modules/deeper/c.rar", "c");
  folder.write("ipod/Modules/keep.txt", "k");
  // The cd finds "modules" although the folder is named Modules. dir /s/b lists full paths with
  // names as stored (b.RAR) and includes the subfolder; the *.zip search finds nothing and prints
  // "File Not Found". The second del reports the file the first one removed, and the path with a
  // doubled drive is a syntax error.
  std::string output = run(
      "@echo off\r\nE:\r\ncd modules\r\n"
      "for /F %%i in ('dir /s/b *.rar') do echo found %%i\r\n"
      "for /F %%i in ('dir /s/b *.zip') do echo never %%i\r\n"
      "del \"E:\\Modules\\a.rar\"\r\ndel a.rar\r\n"
      "move b.rar deeper\r\nmove E:\\Modules\\E:\\Modules\\x.rar E:\\Modules\\y\r\n");
  EXPECT_EQ(output,
            "found E:\\Modules\\a.rar\r\nfound E:\\Modules\\b.RAR\r\nfound E:\\Modules\\deeper\\c.rar\r\n"
            "File Not Found\r\n"
            "Could Not Find E:\\Modules\\a.rar\r\n"
            "        1 file(s) moved.\r\n"
            "The filename, directory name, or volume label syntax is incorrect.\r\n");
  EXPECT_FALSE(fs::exists(folder.path() / "ipod/Modules/a.rar"));
  EXPECT_EQ(readFile(folder.path() / "ipod/Modules/deeper/b.RAR"), "b");
  // keep.txt does not match *.rar, so no step of the script may touch it.
  EXPECT_TRUE(fs::exists(folder.path() / "ipod/Modules/keep.txt"));
}

TEST_F(BatchTest, ProgramsAreFoundThroughTheBatchsOwnPathAndRunInTheCurrentFolder) {
  fs::path tools = folder.mkdir("disk/Decompression Files");
  // The copy is named UnRAR.exe, while the script says "unrar" with no extension, so the lookup
  // has to ignore case and add .exe itself.
  fs::copy_file(UNRAR_PROGRAM, tools / "UnRAR.exe");
  folder.mkdir("ipod/Modules");
  RarBuilder().file("mod\\lib.so", "library").writeTo((folder.path() / "ipod/Modules/one.rar").string());
  // The quoted path entry holds a blank and ends in a backslash. The archive's entry mod\lib.so
  // must land as mod/lib.so in the current folder E:\Modules.
  std::string output = run(
      "@echo off\r\nset path=\"F:\\Decompression Files\\\";%path%\r\nE:\r\ncd Modules\r\n"
      "unrar x E:\\Modules\\one.rar /y\r\necho done %errorlevel%\r\n");
  EXPECT_NE(output.find("All OK"), std::string::npos) << output;
  EXPECT_NE(output.find("done 0"), std::string::npos) << output;
  EXPECT_EQ(readFile(folder.path() / "ipod/Modules/mod/lib.so"), "library");
}

// A program that only leaves a mark when it runs: what a hostile archive
// would put where the batch looks for its programs.
void writeImpostor(const fs::path& file, const fs::path& mark) {
  // The script appends to the mark file, so the file exists only if the impostor was started;
  // owner_all makes it executable.
  std::ofstream(file) << "#!/bin/sh\necho ran >> '" << mark.string() << "'\n";
  fs::permissions(file, fs::perms::owner_all);
}

// In each case the script must never create the mark. realRuns states whether the copied extractor
// also ran, which the test sees from its "All OK" line.
TEST_F(BatchTest, ProgramsAreNeverTakenFromADevicesFolderOrFromWhereAProgramWrote) {
  fs::path tools = folder.mkdir("disk/tools");
  fs::copy_file(UNRAR_PROGRAM, tools / "UnRAR.exe");
  fs::path mark = folder.path() / "impostor-ran";
  const std::string header = "@echo off\r\nset path=F:\\tools;%path%\r\n";
  struct Case {
    const char* name;
    std::function<void()> plant;  // puts an impostor where the batch runs
    std::string script;
    bool realRuns;  // the real extractor ran
  } cases[] = {
      {"unrar.exe in the device's current folder",
       [&] { writeImpostor(folder.mkdir("ipod/Modules") / "unrar.exe", mark); },
       header + "E:\r\ncd Modules\r\nunrar x E:\\one.rar /y\r\n", true},
      {"unrar.bat in the device's current folder",
       [&] { folder.write("ipod/Modules/unrar.bat", "@echo ran >> Z:" + mark.string() + "\r\n"); },
       header + "E:\r\ncd Modules\r\nunrar x E:\\one.rar /y\r\n", true},
      {"a program unpacked into a fixed folder, found there later",
       [&] { folder.mkdir("disk/work"); },
       header + "cd work\r\nunrar x E:\\hijack.rar /y\r\nset path=F:\\work;%path%\r\nevil\r\n"
                "work\\evil\r\nF:\\work\\evil.exe\r\n",
       true},
  };
  RarBuilder().file("lib.so", "library").writeTo((folder.path() / "ipod/one.rar").string());
  // An archive holding a program, with its execute bits.
  {
    RarBuilder hijack;
    // 0100755 is a regular file with mode 755, so the unpacked evil.exe is executable on the host;
    // the third case then names it in three ways, through the path, relative to the current folder
    // and by its full path.
    hijack.unixFile("evil.exe", "#!/bin/sh\necho ran >> '" + mark.string() + "'\n", 0100755);
    hijack.writeTo((folder.path() / "ipod/hijack.rar").string());
  }
  for (Case& c : cases) {
    // The mark is removed before each case, so a mark left by one case cannot fail the next.
    fs::remove(mark);
    c.plant();
    std::string output = run(c.script);
    EXPECT_FALSE(fs::exists(mark)) << c.name << "\n" << output;
    EXPECT_EQ(output.find("All OK") != std::string::npos, c.realRuns) << c.name << "\n" << output;
  }
  // A program in a fixed current folder that nothing wrote into is run, as
  // the system's interpreter runs it.
  writeImpostor(folder.path() / "disk/mine.exe", mark);
  // The default current folder is F:\, which holds mine.exe, so the name "mine" alone must start
  // it.
  run("@echo off\r\nmine\r\n");
  EXPECT_TRUE(fs::exists(mark));
}

// After the failed cd, "if errorlevel 1" holds; after "cd \", which succeeds, only the "not" form
// prints. With Q: unmapped, the goto :eof skips the echo. A bare "if something" is not a valid if.
TEST_F(BatchTest, IfTestsTheLastStatusAndWhetherAPathExists) {
  folder.write("disk/here.txt", "x");
  struct Case {
    const char* script;
    const char* output;
  } cases[] = {
      {"@echo off\r\ncd missing\r\nif errorlevel 1 echo failed\r\n",
       "The system cannot find the path specified.\r\nfailed\r\n"},
      {"@echo off\r\ncd \\\r\nif errorlevel 1 echo failed\r\nif not errorlevel 1 echo fine\r\n", "fine\r\n"},
      {"@echo off\r\nQ:\r\nif errorlevel 1 goto :eof\r\necho never\r\n",
       "The system cannot find the drive specified.\r\n"},
      {"@echo off\r\nif exist here.txt echo yes\r\nif not exist gone.txt echo no\r\n", "yes\r\nno\r\n"},
      {"@echo off\r\nif something\r\n", "The syntax of the command is incorrect.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.script), c.output) << c.script;
}

TEST_F(BatchTest, ShellExecuteRunsBatchFilesInTheInterpreterWithoutWaiting) {
  folder.write("ipod/job.bat", "@echo off\r\nmove E:\\from.txt E:\\to.txt\r\n");
  folder.write("ipod/from.txt", "x");
  // As on Windows, a result above 32 means success. The name is given as JOB.bat while the file is
  // job.bat, so the lookup ignores case.
  EXPECT_GT(platform::ShellExecuteA(nullptr, "open", "E:\\JOB.bat", "", "", platform::SW_HIDE), 32);
  // The batch runs in a process of its own; wait for its work.
  for (int i = 0; i < 500 && !fs::exists(folder.path() / "ipod/to.txt"); ++i) usleep(10000);
  EXPECT_TRUE(fs::exists(folder.path() / "ipod/to.txt"));

  std::string seen;
  // Once a runner is installed, ShellExecuteA hands the file, the parameters and the folder to it,
  // and the test records them as one text joined with '|'.
  platform::setBatchRunner([&](const std::string& file, const std::string& parameters, const std::string& where) {
    seen = file + "|" + parameters + "|" + where;
    return 0;
  });
  EXPECT_GT(platform::ShellExecuteA(nullptr, "open", "E:\\job.bat", "a b", "E:\\", platform::SW_HIDE), 32);
  EXPECT_EQ(seen, "E:\\job.bat|a b|E:\\");
  // Even with a runner installed, a batch file that does not exist gives SE_ERR_FNF.
  EXPECT_EQ(platform::ShellExecuteA(nullptr, "open", "E:\\none.bat", "", "", platform::SW_HIDE), platform::SE_ERR_FNF);
  // nullptr puts the default runner back, so later tests start the interpreter as before.
  platform::setBatchRunner(nullptr);
}

}  // namespace
}  // namespace corvina::testing
