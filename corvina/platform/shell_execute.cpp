/*
 * Carries out ShellExecute-style launches of Windows paths on POSIX: addresses, batch files,
 * programs, and documents or folders. ShellExecuteA resets and fills one process-wide ShellLaunch,
 * checks the path, folder and verb, and sorts the target. It then hands the target to the desktop
 * opener, the batch runner or spawnDetached, and stores the returned code through finish.
 * spawnDetached forks twice, so the program is never the caller's child. Pipes carry back the exec
 * error and the program's process id. When watching is asked for, a watcher process stands between
 * them, and its report is read through ProgramWatch. The opener and the batch runner can be
 * replaced through their setters, and programRunning checks whether a pid still runs.
 */
#include "shell_execute.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <fstream>

#include "platform/batch/batch_interpreter.h"
#include "drives.h"
#include "file_system.h"

namespace fs = std::filesystem;

namespace corvina::platform {
namespace {

// One record for the whole process: each ShellExecuteA call clears it first, so lastShellLaunch
// only ever describes the most recent call.
ShellLaunch& lastLaunch() {
  static ShellLaunch launch;
  return launch;
}

DesktopOpener& opener() {
  // The default handler tries xdg-open in these three folders in turn and starts the first
  // executable one, detached, with the target. It answers false when none is found or the start
  // fails.
  static DesktopOpener handler = [](const std::string& target) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
      std::string program = std::string(dir) + "xdg-open";
      if (access(program.c_str(), X_OK) == 0) return spawnDetached({program, target}, "") == 0;
    }
    return false;
  };
  return handler;
}

std::string lowerExtension(const std::string& windowsPath) {
  size_t slash = windowsPath.find_last_of("\\/");
  std::string name = slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
  size_t dot = name.rfind('.');
  // The dot is searched in the last path component only: "C:\Dir.x\README" has no extension, while
  // "C:\Dir.x\Setup.EXE" gives ".exe".
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool isAddress(const std::string& file) {
  auto colon = file.find("://");
  if (colon == std::string::npos || colon < 2) return false;
  return std::all_of(file.begin(), file.begin() + static_cast<long>(colon),
                     [](unsigned char c) { return std::isalpha(c); }) ||
         file.rfind("mailto:", 0) == 0;
}

int errnoToShellResult(int error) {
  switch (error) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    case ENOMEM:
    case E2BIG: return SE_ERR_OOM;
    // Any other errno, EAGAIN from spawnDetached included, is reported as access denied.
    default: return SE_ERR_ACCESSDENIED;
  }
}

// Empty by default, in which case ShellExecuteA falls back to batch::startBatchDetached.
BatchRunner& batchRunner() {
  static BatchRunner runner;
  return runner;
}

// Each return of ShellExecuteA goes through here, so lastShellLaunch().result always equals what
// the caller got.
int finish(int result) {
  lastLaunch().result = result;
  return result;
}

}  // namespace

const ShellLaunch& lastShellLaunch() { return lastLaunch(); }

void setDesktopOpener(DesktopOpener handler) { opener() = std::move(handler); }

void setBatchRunner(BatchRunner runner) { batchRunner() = std::move(runner); }

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  size_t i = 0, n = commandLine.size();
  while (true) {
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    // Trailing blanks end the loop here, so they never yield an empty argument.
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    // Blanks end an argument only outside quotes; inside quotes they are part of it.
    while (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t'))) {
      if (commandLine[i] == '\\') {
        size_t slashes = 0;
        while (i < n && commandLine[i] == '\\') ++slashes, ++i;
        // Example: a\\"b c" gives a\b c, because two backslashes before a quote leave one
        // backslash and the quote still opens the quoted part; d\"e gives d"e.
        if (i < n && commandLine[i] == '"') {
          // 2n backslashes + quote: n backslashes and a quote toggle;
          // 2n+1 backslashes + quote: n backslashes and a literal quote.
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (commandLine[i] == '"') {
        // Example: "a""b" gives a"b.
        if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          arg += '"';  // "" inside quotes is a literal quote
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += commandLine[i++];
      }
    }
    // A pair of quotes with nothing inside still pushes an argument, an empty one.
    args.push_back(arg);
  }
  return args;
}

namespace {

// The watcher's part, in the process that forked the program: it keeps the
// first kKeptErrorBytes of the program's standard error, reads the rest
// away so the program never blocks on a full pipe, collects the exit status
// and reports both. Only async-signal-safe calls: the program forking may
// have threads.
[[noreturn]] void watchProgram(pid_t program, int errorPipe, int reportPipe) {
  // Both buffers live on the watcher's stack, so nothing is allocated after the fork.
  char kept[ProgramWatch::kKeptErrorBytes];
  char dropped[4096];
  size_t length = 0;
  for (;;) {
    // Once kept is full, every further read goes into dropped and is thrown away. For example,
    // 20000 bytes of error output keep the first 16384.
    char* into = length < sizeof kept ? kept + length : dropped;
    size_t room = length < sizeof kept ? sizeof kept - length : sizeof dropped;
    ssize_t got = read(errorPipe, into, room);
    if (got < 0 && errno == EINTR) continue;
    // End of file comes once every write end is closed: the program's own copy ends when it exits,
    // because the watcher closed its copy before this loop.
    if (got <= 0) break;
    if (into == kept + length) length += size_t(got);
  }
  int status = 0;
  int code = ProgramWatch::kUnknownStatus;
  while (waitpid(program, &status, 0) < 0) {
    // If waitpid fails for any reason but EINTR, the watcher ends without a report. ProgramWatch
    // then gets fewer than sizeof(int) bytes and keeps kUnknownStatus.
    if (errno != EINTR) _exit(1);
  }
  if (WIFEXITED(status)) code = WEXITSTATUS(status);
  // For example, an exit code of 3 reports 3, and a program killed by SIGKILL (9) reports 137.
  if (WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
  // The error text follows only a status that was written whole, so the reader can always take the
  // first int as the status.
  if (write(reportPipe, &code, sizeof code) == static_cast<ssize_t>(sizeof code)) {
    size_t done = 0;
    while (done < length) {
      ssize_t sent = write(reportPipe, kept + done, length - done);
      if (sent <= 0) break;
      done += size_t(sent);
    }
  }
  // _exit skips the atexit handlers and stdio flushing that this forked copy of the caller shares
  // with it.
  _exit(0);
}

void closeAll(std::initializer_list<int> descriptors) {
  // Ends still at -1, never opened, are skipped, so every pipe end can be passed whatever was
  // opened.
  for (int fd : descriptors)
    if (fd >= 0) close(fd);
}

}  // namespace

int spawnDetached(const std::vector<std::string>& argv, const std::string& hostFolder,
                  const std::vector<std::string>& extraEnvironment, const LaunchOptions& options, Spawned* spawned) {
  // Returns 0 on success and an errno value otherwise; an empty argv has no program to run.
  if (argv.empty()) return ENOENT;
  std::vector<char*> args;
  // The pointers point into argv's strings, so argv must outlive this call, which it does because
  // the child uses copies of them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The environment is put together before the fork: the child of a
  // threaded program may only call async-signal-safe functions.
  std::vector<char*> environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    bool overridden = false;
    for (const std::string& extra : extraEnvironment) {
      size_t equals = extra.find('=');
      // An inherited entry is dropped when it has the same "NAME=" prefix as an extra entry; an
      // extra without '=' overrides nothing.
      if (text.size() > equals && text.substr(0, equals + 1) == std::string_view(extra).substr(0, equals + 1))
        overridden = true;
    }
    if (!overridden) environment.push_back(*entry);
  }
  // Extras are appended after the entries they override, so each one stands only once.
  for (const std::string& extra : extraEnvironment) environment.push_back(const_cast<char*>(extra.c_str()));
  environment.push_back(nullptr);
  // A null folder leaves the program in the current directory.
  const char* folder = hostFolder.empty() ? nullptr : hostFolder.c_str();
  const char* errorOutput = options.errorOutputFile.empty() ? nullptr : options.errorOutputFile.c_str();
  const std::vector<int>& inherited = options.inheritedDescriptors;

  // The program is never our child, so it never becomes our zombie: the
  // child forks it (or, when watched, forks the watcher that forks it) and
  // ends at once. The report pipe carries the errno of a failed exec and
  // closes by itself on a successful one; the started pipe the program's
  // process id; when watched, the error pipe the program's standard error
  // and the outcome pipe the watcher's report.
  int report[2] = {-1, -1}, started[2] = {-1, -1}, errors[2] = {-1, -1}, outcome[2] = {-1, -1};
  auto failed = [&](int error) {
    closeAll({report[0], report[1], started[0], started[1], errors[0], errors[1], outcome[0], outcome[1]});
    return error;
  };
  // With O_CLOEXEC, a successful execve closes the program's copy of report[1], which is how the
  // parent tells success (end of file) from a written errno.
  if (pipe2(report, O_CLOEXEC) != 0 || pipe2(started, O_CLOEXEC) != 0) return failed(errno);
  if (options.watch && (pipe2(errors, O_CLOEXEC) != 0 || pipe2(outcome, O_CLOEXEC) != 0)) return failed(errno);
  pid_t child = fork();
  if (child < 0) return failed(errno);
  if (child == 0) {
    if (options.watch) {
      pid_t watcher = fork();
      // The intermediate child exits at once; only the watcher, where fork returned 0, goes on to
      // fork the program.
      if (watcher != 0) _exit(watcher < 0 ? 1 : 0);
    }
    pid_t program = fork();
    if (program == 0) {
      // A new session detaches the program from the caller's process group and terminal.
      setsid();
      int error = 0;
      if (folder && chdir(folder) != 0) error = errno;
      // When watched, standard error goes into the error pipe instead, so errorOutputFile is not
      // used.
      if (error == 0 && errorOutput && !options.watch) {
        int fd = open(errorOutput, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) error = errno;
      }
      for (int fd : inherited)
        if (error == 0 && fcntl(fd, F_SETFD, 0) != 0) error = errno;
      if (error == 0 && options.watch && dup2(errors[1], STDERR_FILENO) < 0) error = errno;
      if (error == 0) {
        // execve does not search PATH, so args[0] must be a full host path, as ShellExecuteA gives
        // it.
        execve(args[0], args.data(), environment.data());
        error = errno;
      }
      ssize_t ignored = write(report[1], &error, sizeof error);
      (void)ignored;
      // Reached only when a setup step or the exec failed; the errno has already gone to the
      // parent.
      _exit(127);
    }
    if (program > 0) {
      // Written by whichever process forked the program: the intermediate child, or the watcher
      // when watched.
      ssize_t ignored = write(started[1], &program, sizeof program);
      (void)ignored;
    }
    if (options.watch) {
      // The caller's reads end only when every other copy of these ends is
      // closed.
      closeAll({report[1], started[1], errors[1]});
      if (program < 0) _exit(1);
      watchProgram(program, errors[0], outcome[1]);
    }
    // Exit status 1 tells the parent that the fork of the program failed.
    _exit(program < 0 ? 1 : 0);
  }
  // The parent keeps only the reading ends; otherwise its own write ends would stop its reads from
  // ever seeing end of file.
  closeAll({report[1], started[1], errors[0], errors[1], outcome[1]});
  int status = 0;
  // Reaps the intermediate child, which exits right after its fork, so no zombie is left behind.
  waitpid(child, &status, 0);
  pid_t program = 0;
  // A short read, when no process id was sent, leaves program at 0.
  if (read(started[0], &program, sizeof program) != static_cast<ssize_t>(sizeof program)) program = 0;
  close(started[0]);
  int error = 0;
  // This blocks until the exec succeeds or fails: end of file (got 0) means the exec succeeded.
  ssize_t got = read(report[0], &error, sizeof error);
  close(report[0]);
  if (got != static_cast<ssize_t>(sizeof error)) error = 0;
  // A failed intermediate child, such as a failed fork of the watcher or the program, with no
  // errno of its own becomes EAGAIN.
  if (error == 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) error = EAGAIN;
  if (error == 0 && program == 0) error = EAGAIN;
  if (error != 0) {
    closeAll({outcome[0]});
    return error;
  }
  if (spawned) {
    spawned->pid = program;
    // The ProgramWatch takes ownership of outcome[0] and closes it.
    if (options.watch) spawned->watch = std::make_shared<ProgramWatch>(outcome[0]);
  } else {
    // Without a Spawned to give it to, the outcome pipe is closed right away.
    closeAll({outcome[0]});
  }
  return 0;
}

int ShellExecuteA(WindowHandle, const std::string& verb, const std::string& file, const std::string& parameters,
                  const std::string& folder, int showMode, const LaunchOptions& options) {
  ShellLaunch& launch = lastLaunch();
  launch = ShellLaunch{};
  launch.verb = verb;
  launch.file = file;
  launch.parameters = parameters;
  launch.folder = folder;
  launch.showMode = showMode;

  // Addresses are handed to the opener as they are, before any path resolving or the verb check.
  if (isAddress(file)) {
    launch.openedTarget = file;
    return finish(opener()(file) ? SHELL_STARTED : SE_ERR_NOASSOC);
  }
  if (file.empty()) return finish(SE_ERR_FNF);

  std::string host = resolveHostPath(file);
  std::error_code ec;
  // An unmapped drive or a missing parent folder gives PNF before the file itself is checked, so
  // only a missing file in an existing folder gives FNF.
  if (host.empty() || !fs::is_directory(fs::path(host).parent_path(), ec)) return finish(SE_ERR_PNF);
  if (!fs::exists(host, ec)) return finish(SE_ERR_FNF);

  std::string hostFolder;
  if (!folder.empty()) {
    hostFolder = resolveHostPath(folder);
    if (hostFolder.empty() || !fs::is_directory(hostFolder, ec)) return finish(SE_ERR_PNF);
  }
  launch.hostFolder = hostFolder;

  std::string lowerVerb = verb;
  std::transform(lowerVerb.begin(), lowerVerb.end(), lowerVerb.begin(), [](unsigned char c) { return std::tolower(c); });
  // An empty verb means open; any other verb, such as "print", finds no association.
  if (!lowerVerb.empty() && lowerVerb != "open") return finish(SE_ERR_NOASSOC);

  std::string ext = lowerExtension(file);
  if (ext == ".bat" || ext == ".cmd") {
    // A batch runner that has been set replaces startBatchDetached, and neither is given the
    // resolved host folder, only the Windows one.
    int error = batchRunner() ? batchRunner()(file, parameters, folder)
                              : batch::startBatchDetached(file, parameters, folder, &launch.pid);
    return finish(error == 0 ? SHELL_STARTED : errnoToShellResult(error));
  }
  // A folder named like a program fails the directory test and falls through to the opener.
  bool program = ext.empty() || ext == ".exe" || ext == ".com";
  if (program && !fs::is_directory(host, ec)) {
    std::vector<std::string> argv{host};
    for (std::string& arg : splitCommandLine(parameters)) argv.push_back(std::move(arg));
    launch.argv = argv;
    launch.drives = formatDriveSpec(drives());
    launch.errorOutputFile = options.errorOutputFile;
    Spawned spawned;
    // The drive mapping goes to the program in its CORVINA_DRIVES environment variable, in place
    // of any inherited value.
    int error = spawnDetached(argv, hostFolder, {"CORVINA_DRIVES=" + launch.drives}, options, &spawned);
    launch.pid = spawned.pid;
    launch.watch = spawned.watch;
    return finish(error == 0 ? SHELL_STARTED : errnoToShellResult(error));
  }
  // A document or a folder: the desktop's handler opens it.
  launch.openedTarget = host;
  return finish(opener()(host) ? SHELL_STARTED : SE_ERR_NOASSOC);
}

bool programRunning(int pid) {
  // kill with signal 0 only probes: any failure, a permission error included, counts as not
  // running.
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  // A program that ended but was not reaped yet (an init that does not reap,
  // in a container) still answers; its state letter is Z.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // When the stat file cannot be read, the program counts as running.
  if (!std::getline(stat, line)) return true;
  // The command name in parentheses may itself hold ')' or spaces, so the last ')' is taken. The
  // state letter sits two characters after it, as in "42 (a) b) Z".
  size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z';
}

}  // namespace corvina::platform
