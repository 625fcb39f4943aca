/*
 * Tests ShellExecuteA. Command lines split by the C runtime's rules, and programs start in their
 * folder with the drive map in CORVINA_DRIVES. Also covered: standard error sent to a file or kept
 * by a watch, the shell's result code for each kind of failure, documents and addresses handed to
 * a replaceable desktop opener, and descriptors passed on under their numbers. The programs
 * started are shell scripts that write what they saw to a file the test polls for.
 */
#include "platform/shell_execute.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/drives.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace corvina::platform;
using corvina::testing::TempFolder;

namespace {

// Backslashes are literal unless they come before a quote. Doubled quotes inside quotes give one
// literal quote. An empty quoted pair is still an argument, while blanks alone give none.
TEST(CommandLine, SplitsByWindowsRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {" -ab loader.bin", {"-ab", "loader.bin"}},
      {"2 -r bootpartition.bin", {"2", "-r", "bootpartition.bin"}},
      {"\"a b\" c", {"a b", "c"}},
      {"-o \"C:\\My Files\\os.bin\" -e 0", {"-o", "C:\\My Files\\os.bin", "-e", "0"}},
      {"a\\\\\\\"b", {"a\\\"b"}},      // 3 backslashes + quote: one backslash, literal quote
      {"\"a\\\\\" b", {"a\\", "b"}},   // 2 backslashes + quote: one backslash, closing quote
      {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"\"", {""}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

class ShellExecuteTest : public ::testing::Test {
 protected:
  // Each test maps E: to a fresh folder. Its opener only records the target and reports success,
  // so no desktop program ever starts.
  void SetUp() override {
    setDrives({{'E', folder.path().string(), DRIVE_REMOVABLE}});
    setDesktopOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  // nullptr puts the default opener back for later tests.
  void TearDown() override { setDesktopOpener(nullptr); }

  // A program that writes its working folder, the drive map it received and
  // its arguments to out.txt.
  void makeProgram(const std::string& name) {
    // Each argument is printed in brackets, so blanks inside one argument show.
    fs::path script = folder.write(name, "#!/bin/sh\n{ pwd; echo \"$CORVINA_DRIVES\"; for a in \"$@\"; do echo \"[$a]\"; done; } > out.tmp && mv out.tmp out.txt\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string waitForOutput(const fs::path& file) {
    // The program writes a side file and renames it, so the file is whole once it exists.
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder folder;
  std::vector<std::string> opened;
};

TEST_F(ShellExecuteTest, StartsProgramsWithSplitArgumentsInTheFolderAndTheDriveMap) {
  makeProgram("tools/ipodpatcher.exe");
  folder.mkdir("work");
  // C: and Z: are mapped as well, so the map the program receives shows all three entries in
  // letter order.
  setDrives({{'C', "/tmp/c", DRIVE_FIXED}, {'E', folder.path().string(), DRIVE_REMOVABLE}, {'Z', "/", DRIVE_FIXED}});
  // The leading blank is dropped in splitting, and the quoted "my backup.bin" arrives as a single
  // argument.
  int result = ShellExecuteA(nullptr, "open", "E:\\tools\\ipodpatcher.exe", " -r \"my backup.bin\"", "E:\\work", 0);
  EXPECT_GT(result, 32);
  // Formatted as letter, ":=", host folder, ":", type, with entries joined by ';'.
  std::string drives = "C:=/tmp/c:fixed;E:=" + folder.path().string() + ":removable;Z:=/:fixed";
  EXPECT_EQ(lastShellLaunch().drives, drives);
  EXPECT_EQ(waitForOutput(folder.path() / "work/out.txt"),
            (folder.path() / "work").string() + "\n" + drives + "\n[-r]\n[my backup.bin]\n");
  // The show mode given is recorded as it was passed.
  EXPECT_EQ(lastShellLaunch().showMode, 0);
}

TEST_F(ShellExecuteTest, AStartedProgramsErrorsCanGoToAFile) {
  // The script writes its error line, then renames err.txt to done.txt. done.txt appears only once
  // that line is in the file.
  fs::path script = folder.write("complain.exe", "#!/bin/sh\necho \"no luck with $1\" >&2\nmv err.txt done.txt\n");
  fs::permissions(script, fs::perms::owner_all);
  const fs::path errors = folder.path() / "err.txt";
  // A longer old content must vanish, so the error file is made anew, not overwritten in place.
  folder.write("err.txt", "left from before, longer than what comes\n");
  LaunchOptions toFile;
  toFile.errorOutputFile = errors.string();
  EXPECT_GT(ShellExecuteA(nullptr, "open", "E:\\complain.exe", "clip", "E:\\", 0, toFile), 32);
  EXPECT_EQ(lastShellLaunch().errorOutputFile, errors.string());
  EXPECT_EQ(waitForOutput(folder.path() / "done.txt"), "no luck with clip\n");

  // A file that cannot be made: the program is not started.
  LaunchOptions toMissingFolder;
  toMissingFolder.errorOutputFile = (folder.path() / "no/err.txt").string();
  // The folder "no" is missing, so the error file cannot be made. The answer is SE_ERR_FNF and
  // nothing starts.
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "E:\\complain.exe", "", "", 0, toMissingFolder), SE_ERR_FNF);
}

TEST_F(ShellExecuteTest, AnswersWithWindowsResultCodes) {
  folder.write("plain.exe", "not a program");  // no execute permission
  // Without execute permission the start is refused with SE_ERR_ACCESSDENIED.
  fs::permissions(folder.path() / "plain.exe", fs::perms::owner_read | fs::perms::owner_write);
  // Executable but neither a script nor a host program, so the start fails with ERROR_BAD_FORMAT.
  folder.write("garbage.exe", "\x01\x02garbage");
  fs::permissions(folder.path() / "garbage.exe", fs::perms::owner_all);
  makeProgram("tool.exe");

  // A missing file in an existing folder gives SE_ERR_FNF. A missing folder, a missing working
  // folder or an unmapped drive gives SE_ERR_PNF.
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "E:\\missing.exe", "", "", 1), SE_ERR_FNF);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "E:\\nowhere\\x.exe", "", "", 1), SE_ERR_PNF);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "E:\\tool.exe", "", "E:\\nowhere", 1), SE_ERR_PNF);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "Q:\\tool.exe", "", "", 1), SE_ERR_PNF);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "E:\\plain.exe", "", "", 1), SE_ERR_ACCESSDENIED);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "E:\\garbage.exe", "", "", 1), ERROR_BAD_FORMAT);
  // None of the failed programs was handed to the desktop opener instead.
  EXPECT_TRUE(opened.empty());
}

TEST_F(ShellExecuteTest, DocumentsAndAddressesGoToTheDesktopHandler) {
  folder.write("notes.txt", "hello");
  EXPECT_GT(ShellExecuteA(nullptr, "", "E:\\notes.txt", "", "", 1), 32);
  EXPECT_GT(ShellExecuteA(nullptr, "", "https://example.org/wiki", "", "", 1), 32);
  // A document reaches the opener as its host path, while an address goes unchanged.
  EXPECT_EQ(opened, (std::vector<std::string>{(folder.path() / "notes.txt").string(), "https://example.org/wiki"}));

  setDesktopOpener([](const std::string&) { return false; });
  // An opener that finds no handler turns into SE_ERR_NOASSOC.
  EXPECT_EQ(ShellExecuteA(nullptr, "", "E:\\notes.txt", "", "", 1), SE_ERR_NOASSOC);
}

}  // namespace

namespace {

// Waits for the watched program's end, as a workflow's wait does.
bool waitForEnd(ProgramWatch& watch) {
  // Polls up to 1000 times at 10 ms, then reports whether the end came.
  for (int i = 0; i < 1000 && !watch.ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return watch.ended();
}

TEST_F(ShellExecuteTest, WatchedProgramTellsItsExitStatusAndStandardError) {
  struct Case {
    const char* script;
    int status;
    std::string error;
  } cases[] = {
      {"echo out; echo 'ipodpatcher: refused' >&2; exit 3", 3, "ipodpatcher: refused\n"},
      {"exit 0", 0, ""},
      {"kill -9 $$", 128 + 9, ""},
      // More than the watcher keeps: the program is never blocked by it.
      {"head -c 100000 /dev/zero | tr '\\0' x >&2; exit 1", 1,
       std::string(ProgramWatch::kKeptErrorBytes, 'x')},
  };
  for (const Case& c : cases) {
    // The script is rewritten for each case, under the same name.
    fs::permissions(folder.write("tool.exe", std::string("#!/bin/sh\n") + c.script + "\n"), fs::perms::owner_all);
    LaunchOptions options;
    options.watch = true;
    ASSERT_GT(ShellExecuteA(nullptr, "open", "E:\\tool.exe", " -x", "E:\\", 0, options), 32) << c.script;
    std::shared_ptr<ProgramWatch> watch = lastShellLaunch().watch;
    ASSERT_TRUE(watch) << c.script;
    ASSERT_TRUE(waitForEnd(*watch)) << c.script;
    EXPECT_EQ(watch->exitStatus(), c.status) << c.script;
    EXPECT_EQ(watch->standardError(), c.error) << c.script;
  }
  // Without asking, nothing is watched.
  ASSERT_GT(ShellExecuteA(nullptr, "open", "E:\\tool.exe", " -x", "E:\\", 0), 32);
  EXPECT_FALSE(lastShellLaunch().watch);
}

TEST_F(ShellExecuteTest, InheritedDescriptorReachesTheProgramUnderItsNumber) {
  folder.write("disk.img", "disk bytes");
  // O_CLOEXEC keeps the descriptor from any program started without asking for it.
  int fd = open((folder.path() / "disk.img").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  fs::permissions(folder.write("tool.exe", "#!/bin/sh\ncat \"$1\" >&2\n"), fs::perms::owner_all);
  LaunchOptions options;
  options.watch = true;
  options.inheritedDescriptors = {fd};
  // The program reads the disk through /dev/fd/N and copies it to standard error, which the watch
  // holds. The descriptor must arrive under the same number.
  ASSERT_GT(ShellExecuteA(nullptr, "open", "E:\\tool.exe", "/dev/fd/" + std::to_string(fd), "E:\\", 0, options), 32);
  ASSERT_TRUE(waitForEnd(*lastShellLaunch().watch));
  EXPECT_EQ(lastShellLaunch().watch->standardError(), "disk bytes");
  // Our own copy stays close-on-exec: nothing else started inherits it.
  EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  close(fd);
}

}  // namespace
