/*
 * Runs batch scripts line by line. runFile or runText first calls enter to set the current drive
 * and folder, then runLines drives runScript over the lines and closes any setlocal the run
 * opened. runScript expands each line, strips @, echoes it and hands it to execute, which picks a
 * built-in command or else starts a program. Built-ins that move control (for, call, goto, if,
 * exit) get the Frame and may end it. depth_, linesRun_ and stopped_ are shared by nested calls,
 * so one runaway call or loop stops the whole batch.
 */
#include "batch_interpreter.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "batch_expansion.h"
#include "batch_reader.h"
#include "platform/drives.h"
#include "platform/file_system.h"

namespace corvina::batch {

BatchInterpreter::BatchInterpreter(int outputFd) : out_(outputFd), err_(outputFd) {
  // The batch's own search path starts from the host's, in Windows form.
  std::string path;
  if (const char* host = std::getenv("PATH")) {
    std::stringstream entries(host);
    std::string entry;
    // Host entries are split at ':' and converted one by one; an entry that converts to an empty
    // string is dropped, and the rest are joined with ';'.
    while (std::getline(entries, entry, ':')) {
      std::string windows = platform::toWindowsPath(entry);
      if (windows.empty()) continue;
      if (!path.empty()) path += ';';
      path += windows;
    }
  }
  variables_["PATH"] = path;
}

void BatchInterpreter::print(const std::string& text) { writeLine(out_, text); }

void BatchInterpreter::printError(const std::string& text) { writeLine(err_, text); }

void BatchInterpreter::fail(const std::string& text) {
  print(text);
  status_ = 1;
}

// Appends CR LF and keeps writing because write may take only part of the text; an error or a
// zero-byte write gives up and leaves the rest unwritten.
void BatchInterpreter::writeLine(int fd, const std::string& text) {
  std::string line = text + "\r\n";
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written <= 0) return;
    data += written;
    left -= static_cast<size_t>(written);
  }
}

// A drive with no stored folder is at its root, so a fresh interpreter reports "C:\".
std::string BatchInterpreter::currentFolder() const {
  auto found = folders_.find(drive_);
  std::string folder = found == folders_.end() ? "\\" : found->second;
  return std::string(1, drive_) + ":" + folder;
}

std::string BatchInterpreter::absolute(const std::string& path) const {
  std::string p = unquote(path);
  std::string result;
  auto join = [](const std::string& folder, const std::string& name) {
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
  };
  // A drive-relative name such as "D:x" is joined to that drive's own current folder, while "D:\x"
  // is taken as given.
  if (p.size() >= 2 && p[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    std::string rest = p.substr(2);
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
      result = std::string(1, drive) + ":" + rest;
    } else {
      auto found = folders_.find(drive);
      std::string folder = std::string(1, drive) + ":" + (found == folders_.end() ? "\\" : found->second);
      result = rest.empty() ? folder : join(folder, rest);
    }
  } else if (!p.empty() && (p[0] == '\\' || p[0] == '/')) {
    result = std::string(1, drive_) + ":" + p;
  } else {
    result = join(currentFolder(), p);
  }
  // Normalise: one separator, no "." and ".." (which stops at the root).
  std::vector<std::string> names;
  std::string name;
  // Starts after "X:" and treats the end as one more separator so the last name is handled; with
  // current folder C:\a\b, "..\c" becomes C:\a\b\..\c and then C:\a\c, and "\..\x" gives C:\x.
  for (size_t i = 2; i <= result.size(); ++i) {
    char c = i < result.size() ? result[i] : '\\';
    if (c == '\\' || c == '/') {
      if (name == "..") {
        if (!names.empty()) names.pop_back();
      } else if (!name.empty() && name != ".") {
        names.push_back(name);
      }
      name.clear();
    } else {
      name += c;
    }
  }
  // The root alone comes out as "X:\".
  std::string normal = result.substr(0, 2) + "\\";
  for (size_t i = 0; i < names.size(); ++i) normal += (i ? "\\" : "") + names[i];
  return normal;
}

std::string BatchInterpreter::variable(const std::string& name) const {
  std::string key = upper(name);
  if (key == "CD") return currentFolder();
  // CD is computed on every read; ERRORLEVEL follows the last status unless the script has set a
  // variable of that name itself.
  if (key == "ERRORLEVEL" && !variables_.count(key)) return std::to_string(status_);
  auto found = variables_.find(key);
  return found == variables_.end() ? std::string() : found->second;
}

std::string BatchInterpreter::expand(const std::string& line, const Frame& frame) const {
  return expandLine(line, frame.arguments, [this](const std::string& name) { return variable(name); });
}

void BatchInterpreter::enter(const std::string& workingFolder) {
  std::string start = workingFolder;
  // An empty working folder falls back to the host's current directory, converted to a Windows
  // path.
  if (start.empty()) {
    char host[4096];
    if (getcwd(host, sizeof host)) start = platform::toWindowsPath(host);
  }
  // A start with no drive letter, including a failed getcwd or conversion, leaves drive_ and
  // folders_ unchanged; folders_ keeps the normalised path without its "X:", such as "\a\b".
  if (start.size() >= 2 && start[1] == ':' && std::isalpha(static_cast<unsigned char>(start[0]))) {
    drive_ = static_cast<char>(std::toupper(static_cast<unsigned char>(start[0])));
    folders_[drive_] = absolute(start).substr(2);
  }
}

int BatchInterpreter::runFile(const std::string& batchFile, const std::vector<std::string>& arguments,
                              const std::string& workingFolder) {
  enter(workingFolder);
  std::string host = platform::resolveHostPath(batchFile);
  std::ifstream in(host, std::ios::binary);
  // An empty host path means the Windows path maps to no drive.
  if (host.empty() || !in) {
    print("The system cannot find the file specified.");
    return 1;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The batch's own name becomes %0, ahead of the caller's arguments.
  std::vector<std::string> frameArguments{batchFile};
  frameArguments.insert(frameArguments.end(), arguments.begin(), arguments.end());
  return runLines(Script{batchFile, scriptLines(bytes.str())}, frameArguments);
}

int BatchInterpreter::runText(const std::string& text, const std::string& workingFolder) {
  enter(workingFolder);
  return runLines(Script{"script.bat", textLines(text)}, {"script.bat"});
}

int BatchInterpreter::runLines(const Script& script, const std::vector<std::string>& arguments) {
  // Only the setlocal levels opened during this run are closed, so a batch run from inside another
  // leaves the caller's levels in place.
  size_t depth = locals_.size();
  int status = runScript(script, 0, arguments);
  // The end of a batch file ends its setlocal.
  while (locals_.size() > depth) endlocal();
  return status;
}

int BatchInterpreter::runScript(const Script& script, size_t startLine, const std::vector<std::string>& arguments) {
  // As the system's interpreter, a batch that calls itself without end is
  // stopped, whole, before the stack runs out.
  constexpr size_t kDeepest = 200;
  // The message is printed a single time, and stopped_ makes every enclosing runScript loop end as
  // well.
  if (depth_ >= kDeepest) {
    if (!stopped_) print("Batch recursion exceeds stack limits.");
    stopped_ = true;
    return status_;
  }
  ++depth_;
  Frame frame{&script, startLine, arguments};
  while (!stopped_ && frame.next < script.lines.size()) {
    // linesRun_ counts across every frame, so the limit caps the whole run, goto loops included.
    if (++linesRun_ > lineLimit_) {
      stopped_ = true;
      break;
    }
    std::string raw = trimLeft(script.lines[frame.next++]);
    if (raw.empty() || raw[0] == ':') continue;  // labels are not run
    // Expansion happens before @ is stripped and before echo, so the echoed line shows values
    // rather than the % forms.
    std::string line = expand(raw, frame);
    bool quiet = false;
    while (!line.empty() && line[0] == '@') {
      line = trimLeft(line.substr(1));
      quiet = true;
    }
    if (echoOn_ && !quiet && !line.empty()) print(currentFolder() + ">" + line);
    // False from execute ends only this frame; the caller's frame goes on unless stopped_ is set.
    if (!execute(line, frame)) break;
  }
  --depth_;
  return status_;
}

bool BatchInterpreter::execute(const std::string& commandLine, Frame& frame) {
  // Leading blanks and any @ are removed again so the drive and command checks see the command
  // word.
  std::string line = trimLeft(commandLine);
  while (!line.empty() && line[0] == '@') line = trimLeft(line.substr(1));
  if (line.empty()) return true;
  // A drive alone makes it the current drive.
  std::string trimmed = trim(line);
  // A drive alone such as "d:" switches the current drive.
  if (trimmed.size() == 2 && trimmed[1] == ':' && std::isalpha(static_cast<unsigned char>(trimmed[0]))) {
    changeDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(trimmed[0]))));
    return true;
  }
  auto [word, rest] = splitCommand(line);
  std::string command = lower(word);
  if (command == "rem") return true;
  if (command == "setlocal") return setlocal(), true;
  if (command == "endlocal") return endlocal(), true;
  if (command == "echo") return echo(rest), true;
  if (command == "set") return set(rest), true;
  if (command == "cd" || command == "chdir") return changeFolder(rest), true;
  if (command == "pushd") return pushd(rest), true;
  if (command == "popd") return popd(), true;
  if (command == "del" || command == "erase") return del(rest), true;
  if (command == "move") return move(rest), true;
  if (command == "dir") return dir(rest), true;
  // These get the frame because they can move within it or end it, and their result is passed on;
  // the other built-ins always continue.
  if (command == "for") return forF(rest, frame);
  if (command == "call") return call(rest, frame);
  if (command == "goto") return gotoLabel(rest, frame);
  if (command == "if") return ifCommand(rest, frame);
  if (command == "exit") return exitCommand(rest, frame);
  // Anything not built in is looked up and run as a program, and its exit status becomes the error
  // level.
  status_ = runProgram(word, rest);
  return true;
}

int startBatchDetached(const std::string& batchFile, const std::string& parameters,
                       const std::string& workingFolder, int* pid) {
  // The grandchild runs the interpreter; the child ends at once so nobody
  // has to wait for it. The grandchild's id comes back through a pipe.
  int ids[2];
  // The pipe carries the grandchild's process id from the first child back to the caller.
  if (pipe(ids) != 0) return errno;
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(ids[0]);
    close(ids[1]);
    return error;
  }
  if (child == 0) {
    close(ids[0]);
    // If this second fork fails, -1 is sent through the pipe and the caller's pid ends up 0.
    pid_t grandchild = fork();
    if (grandchild == 0) {
      close(ids[1]);
      // setsid gives the interpreter a session of its own.
      setsid();
      std::vector<std::string> args = splitKeepingQuotes(parameters);
      BatchInterpreter interpreter(1);
      int status = interpreter.runFile(batchFile, args, workingFolder);
      // Buffered output is flushed because _exit skips that; only the low eight bits of the status
      // fit an exit code.
      std::fflush(nullptr);
      _exit(status & 0xff);
    }
    ssize_t sent = write(ids[1], &grandchild, sizeof grandchild);
    (void)sent;
    _exit(0);
  }
  close(ids[1]);
  pid_t started = 0;
  ssize_t got = read(ids[0], &started, sizeof started);
  close(ids[0]);
  int status = 0;
  // The first child exits right after writing, so this wait is short and reaps it; the grandchild
  // is not waited for here.
  waitpid(child, &status, 0);
  // A short read or a non-positive id reports 0.
  if (pid) *pid = got == sizeof started && started > 0 ? started : 0;
  return 0;
}

}  // namespace corvina::batch
