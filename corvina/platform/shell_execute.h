// The Windows shell's "execute": start a program or open a document or an
// address, without waiting, answering with the shell's result codes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/program_watch.h"

namespace corvina::platform {

// Show-window codes.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Shell results at or below 32 are failures.
constexpr int SE_ERR_OOM = 0;
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int ERROR_BAD_FORMAT = 11;
constexpr int SE_ERR_NOASSOC = 31;
constexpr int SHELL_STARTED = 42;  // any value above 32 means started

using WindowHandle = const void*;

// What the last call was asked and did; tests read it.
struct ShellLaunch {
  std::string verb, file, parameters, folder;
  int showMode = 0;
  std::vector<std::string> argv;  // host program and its arguments, when a program was started
  std::string hostFolder;         // its working folder on the host
  std::string openedTarget;       // document or address handed to the desktop handler
  std::string drives;             // the drive map a started program received (CORVINA_DRIVES)
  int pid = 0;                    // process id of the started program, 0 when none
  std::string errorOutputFile;    // where its standard error went, when not to ours
  std::shared_ptr<ProgramWatch> watch;  // its end, when the caller asked to watch it
  int result = 0;
};

// What a caller may ask beyond the shell's own arguments; only programs
// (not documents or batch files) honour them.
struct LaunchOptions {
  // Report the program's exit status and standard error (ShellLaunch::watch).
  bool watch = false;
  // Open descriptors the program receives under the same numbers (a disk
  // the desktop opened for the user, handed on as /dev/fd/N).
  std::vector<int> inheritedDescriptors;
  // A host file (made anew) that receives the program's standard error when
  // it is not watched, so that the caller can read the line a failing tool
  // prints.
  std::string errorOutputFile;
};
const ShellLaunch& lastShellLaunch();

// Programs (no extension, .exe or .com) are started directly with the
// parameters split by the Windows command-line rules; nothing goes through a
// command shell. A started program receives the whole drive map (C: and Z:
// included) in CORVINA_DRIVES, so the tools of this project resolve the
// Windows paths they are given as the program does (tool_paths.h).
// Documents and addresses go to the desktop's handler.
int ShellExecuteA(WindowHandle owner, const std::string& verb, const std::string& file,
                  const std::string& parameters, const std::string& folder, int showMode,
                  const LaunchOptions& options = {});

// Splits a command line as the Microsoft C runtime does.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// The desktop's handler for documents and addresses; returns false when there
// is none. The default starts xdg-open; tests replace it.
using DesktopOpener = std::function<bool(const std::string& hostPathOrUrl)>;
void setDesktopOpener(DesktopOpener opener);

// Batch files (.bat, .cmd) run in the project's batch interpreter instead of
// the desktop's handler. The runner gets the Windows paths and the parameter
// text and returns 0 when the batch started, otherwise an errno value. The
// default runs it in a separate process that nobody waits for; tests may run
// it in place. nullptr restores the default.
using BatchRunner = std::function<int(const std::string& batchFile, const std::string& parameters,
                                      const std::string& workingFolder)>;
void setBatchRunner(BatchRunner runner);

struct Spawned {
  int pid = 0;
  std::shared_ptr<ProgramWatch> watch;  // when options.watch
};

// Starts a host program without waiting, with the program's environment
// plus (or overridden by) the given "NAME=value" entries. Returns 0 when it
// started, otherwise the errno of the failed start; the program's process id
// (and its watch) go to `spawned`. Its standard error goes to
// options.errorOutputFile when one is named and the program is not watched.
int spawnDetached(const std::vector<std::string>& argv, const std::string& hostFolder,
                  const std::vector<std::string>& extraEnvironment = {}, const LaunchOptions& options = {},
                  Spawned* spawned = nullptr);

// True while the program with this process id runs (false once it ended).
bool programRunning(int pid);

}  // namespace corvina::platform
