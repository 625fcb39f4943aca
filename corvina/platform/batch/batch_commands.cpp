// The interpreter's built-in commands.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch_expansion.h"
#include "batch_interpreter.h"
#include "batch_reader.h"
#include "platform/drives.h"
#include "platform/file_system.h"

namespace fs = std::filesystem;

namespace corvina::batch {
namespace {

// Error texts printed by the commands below; several commands share them.
const char* const kSyntaxIncorrect = "The filename, directory name, or volume label syntax is incorrect.";
const char* const kCommandSyntax = "The syntax of the command is incorrect.";
const char* const kPathNotFound = "The system cannot find the path specified.";
const char* const kFileNotFound = "The system cannot find the file specified.";

// Matches a name against a pattern with * and ?, ignoring the case of letters. A * tries every
// rest of the name, including the empty one, so "*.TXT" matches "a.txt" and "*" matches "".
bool wildcardMatch(const char* pattern, const char* name) {
  for (; *pattern; ++pattern, ++name) {
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (wildcardMatch(pattern + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    // The name ran out while the pattern still needs a character.
    if (!*name) return false;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name)))
      return false;
  }
  // The match holds only if the whole name was used up as well.
  return *name == '\0';
}

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// The folder part of a Windows path. A backslash at index 2 or earlier keeps it, so "C:\a.txt"
// gives "C:\", while "C:\x\y.txt" gives "C:\x". A path without a backslash is returned whole.
std::string folderOf(const std::string& windowsPath) {
  size_t slash = windowsPath.find_last_of('\\');
  if (slash == std::string::npos) return windowsPath;
  return slash <= 2 ? windowsPath.substr(0, 3) : windowsPath.substr(0, slash);
}

std::string nameOf(const std::string& windowsPath) {
  size_t slash = windowsPath.find_last_of('\\');
  return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

// Avoids a doubled backslash when the folder is a root such as "C:\"; folder must not be empty.
std::string join(const std::string& folder, const std::string& name) {
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// The next word of a text and what follows it, blanks skipped.
std::pair<std::string, std::string> nextWord(const std::string& text) {
  std::string rest = trimLeft(text);
  size_t end = 0;
  bool quoted = false;
  // Blanks inside double quotes do not end the word, and the quotes stay part of it.
  while (end < rest.size() && (quoted || !isBlank(rest[end]))) {
    if (rest[end] == '"') quoted = !quoted;
    ++end;
  }
  return {rest.substr(0, end), trimLeft(rest.substr(end))};
}

}  // namespace

void BatchInterpreter::changeDrive(char drive) {
  // A drive exists only if its "X:" maps to a host path; otherwise the current drive is kept.
  if (platform::toHostPath(std::string(1, drive) + ":").empty()) {
    fail("The system cannot find the drive specified.");
  } else {
    drive_ = drive;
    status_ = 0;
  }
}

// Saves the variables, the drive and each drive's folder; the pushd stack is not saved.
void BatchInterpreter::setlocal() { locals_.push_back({variables_, drive_, folders_}); }

void BatchInterpreter::endlocal() {
  // An endlocal without a matching setlocal changes nothing.
  if (locals_.empty()) return;
  variables_ = locals_.back().variables;
  drive_ = locals_.back().drive;
  folders_ = locals_.back().folders;
  locals_.pop_back();
}

void BatchInterpreter::echo(const std::string& rest) {
  std::string word = lower(trim(rest));
  if (word == "off" || word == "on") {
    echoOn_ = word == "on";
  } else if (!rest.empty() && rest[0] == '.') {
    print(rest.substr(1));
  } else if (trim(rest).empty()) {
    print(echoOn_ ? "ECHO is on." : "ECHO is off.");
  } else {
    print(rest);
  }
  status_ = 0;
}

void BatchInterpreter::set(const std::string& rest) {
  std::string text = trim(rest);
  // The quoted form set "NAME=value" is unquoted first, so blanks at its ends stay outside the
  // value.
  if (text.size() >= 2 && text.front() == '"') text = unquote(text);
  size_t equals = text.find('=');
  // Without an = sign, or with one at the start, set lists every variable whose name starts with
  // the upper-cased text; status is 1 when none matches.
  if (equals == std::string::npos || equals == 0) {
    bool any = false;
    for (const auto& [name, value] : variables_)
      if (name.rfind(upper(text), 0) == 0) {
        print(name + "=" + value);
        any = true;
      }
    if (!any) print("Environment variable " + text + " not defined");
    status_ = any ? 0 : 1;
    return;
  }
  // Names are stored upper-case, so lookups ignore case; an empty value removes the variable.
  std::string name = upper(text.substr(0, equals));
  std::string value = text.substr(equals + 1);
  if (value.empty())
    variables_.erase(name);
  else
    variables_[name] = value;
  status_ = 0;
}

void BatchInterpreter::changeFolder(const std::string& rest) {
  std::vector<std::string> args = splitKeepingQuotes(rest);
  bool switchDrive = false;
  std::string target;
  for (const std::string& a : args) {
    if (lower(a) == "/d")
      switchDrive = true;
    else
      target += (target.empty() ? "" : " ") + a;
  }
  if (target.empty()) {
    print(currentFolder());
    return;
  }
  std::string path = absolute(target);
  if (!platform::hasValidNames(path)) {
    fail(kSyntaxIncorrect);
    return;
  }
  if (!platform::folderExists(path)) {
    fail(kPathNotFound);
    return;
  }
  // The folder keeps the case of the names on the disk.
  std::string windows = platform::toWindowsPath(platform::resolveHostPath(path));
  // When resolving gives nothing usable or lands on another drive letter, the path keeps the case
  // as typed.
  if (windows.size() < 2 || std::toupper(static_cast<unsigned char>(windows[0])) != path[0]) windows = path;
  char drive = path[0];
  // Folders are stored without the drive letter, and a drive's root as "\". Without /d, only the
  // remembered folder of that drive changes.
  folders_[drive] = windows.substr(2).empty() ? "\\" : windows.substr(2);
  if (switchDrive) drive_ = drive;
  status_ = 0;
}

void BatchInterpreter::pushd(const std::string& rest) {
  // The current folder is taken before the target is checked, and it is pushed only when the
  // target exists.
  std::string before = currentFolder();
  if (trim(rest).empty()) return;
  std::string path = absolute(trim(rest));
  if (!platform::folderExists(path)) {
    fail(kPathNotFound);
    return;
  }
  pushed_.push_back(before);
  drive_ = path[0];
  // Unlike cd, pushd stores the folder as typed, not in the case found on the disk.
  folders_[drive_] = path.substr(2);
  status_ = 0;
}

void BatchInterpreter::popd() {
  // With nothing pushed popd does nothing, silently.
  if (pushed_.empty()) return;
  std::string back = pushed_.back();
  pushed_.pop_back();
  // Each pushed entry begins with its drive letter; the folder starts at index 2.
  drive_ = back[0];
  folders_[drive_] = back.substr(2);
}

void BatchInterpreter::del(const std::string& rest) {
  // The status is cleared once; any failure on a later argument sets it through fail, and the
  // remaining arguments are still processed.
  status_ = 0;
  for (const std::string& arg : splitKeepingQuotes(rest)) {
    if (arg[0] == '/') continue;  // /f /q: nothing is ever asked here
    std::string path = absolute(arg);
    std::string folder = folderOf(path), pattern = nameOf(path);
    // With a wildcard, only the folder is checked for valid names, since * and ? are not valid in
    // a name.
    if (!platform::hasValidNames(hasWildcard(pattern) ? folder : path)) {
      fail(kSyntaxIncorrect);
      continue;
    }
    std::vector<std::string> names;
    if (hasWildcard(pattern)) {
      for (const std::string& name : platform::listFiles(folder, "").value_or(std::vector<std::string>{}))
        if (wildcardMatch(pattern.c_str(), name.c_str())) names.push_back(join(folder, name));
    } else if (platform::fileExists(path)) {
      names.push_back(path);
    }
    if (names.empty()) {
      // Nothing matched: the message is printed but the status is left unchanged.
      print("Could Not Find " + path);
      continue;
    }
    for (const std::string& name : names) {
      try {
        platform::deleteFile(name);
      } catch (const platform::FileSystemError&) {
        fail("Access is denied.");
      }
    }
  }
}

void BatchInterpreter::move(const std::string& rest) {
  std::vector<std::string> args;
  for (const std::string& a : splitKeepingQuotes(rest))
    if (a[0] != '/') args.push_back(a);
  // Switches are dropped; exactly one source and one target must remain.
  if (args.size() != 2) {
    fail(kCommandSyntax);
    return;
  }
  std::string from = absolute(args[0]), to = absolute(args[1]);
  if (!platform::hasValidNames(from) || !platform::hasValidNames(to)) {
    fail(kSyntaxIncorrect);
    return;
  }
  if (!platform::pathExists(from)) {
    fail(kFileNotFound);
    return;
  }
  std::string hostFrom = platform::resolveHostPath(from);
  // Into a folder, the file keeps its name as it is on the disk.
  if (platform::folderExists(to)) to = join(to, fs::path(hostFrom).filename().string());
  std::string hostTo = platform::resolveHostPath(to);
  std::error_code ec;
  // An existing file at the target is removed first, so that rename replaces it. This is skipped
  // when both names resolve to the same file, as in a rename that only changes case.
  if (!hostTo.empty() && hostTo != hostFrom && fs::is_regular_file(hostTo, ec)) fs::remove(hostTo, ec);
  // The comma operator runs the rename and then tests the error code it set.
  if (hostTo.empty() || (fs::rename(hostFrom, hostTo, ec), ec)) {
    fail("Access is denied.");
    return;
  }
  print("        1 file(s) moved.");
  status_ = 0;
}

void BatchInterpreter::dir(const std::string& rest) {
  bool recursive = false;
  std::string pattern;
  // Switches may be glued together ("/s/b").
  for (const std::string& piece : splitKeepingQuotes(rest)) {
    // Only /s is recognised; each slash followed by s or S within a piece turns on recursion. The
    // last word that is not a switch becomes the pattern.
    if (piece[0] == '/') {
      for (size_t i = 0; i + 1 < piece.size(); ++i)
        if (piece[i] == '/' && std::tolower(static_cast<unsigned char>(piece[i + 1])) == 's') recursive = true;
    } else {
      pattern = piece;
    }
  }
  std::string path = absolute(pattern.empty() ? "*" : pattern);
  std::string start = folderOf(path), mask = nameOf(path);
  // A pattern naming a folder lists everything in it.
  if (platform::folderExists(path)) {
    start = path;
    mask = "*";
  }
  std::string hostStart = platform::resolveHostPath(start);
  std::error_code ec;
  if (hostStart.empty() || !fs::is_directory(hostStart, ec)) {
    printError("File Not Found");
    status_ = 1;
    return;
  }
  // Bare listing with full paths: each folder's matches by name, then its
  // sub-folders in turn. Links to folders are not followed.
  bool found = false;
  // Each entry pairs the Windows path printed with the host path read. Sub-folders are inserted at
  // the front, so folders are visited depth first and each folder's files come before its
  // sub-folders' files.
  std::vector<std::pair<std::string, std::string>> pending{{start, hostStart}};
  while (!pending.empty()) {
    auto [windows, host] = pending.front();
    pending.erase(pending.begin());
    std::vector<std::string> files, folders;
    for (const auto& entry : fs::directory_iterator(host, ec)) {
      std::string name = entry.path().filename().string();
      if (entry.is_directory(ec) && !entry.is_symlink(ec))
        folders.push_back(name);
      else if (!entry.is_directory(ec) && wildcardMatch(mask.c_str(), name.c_str()))
        files.push_back(name);
    }
    auto byName = [](const std::string& a, const std::string& b) { return lower(a) < lower(b); };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    for (const std::string& name : files) {
      print(join(windows, name));
      found = true;
    }
    // Without /s, only the starting folder is read.
    if (!recursive) break;
    std::vector<std::pair<std::string, std::string>> below;
    for (const std::string& name : folders) below.push_back({join(windows, name), host + "/" + name});
    pending.insert(pending.begin(), below.begin(), below.end());
  }
  // Status is 1 and "File Not Found" is printed only when no file matched in any folder visited.
  status_ = found ? 0 : 1;
  if (!found) printError("File Not Found");
}

std::vector<std::string> BatchInterpreter::capture(const std::string& command, Frame& frame) {
  // The command's output, through a temporary file.
  char name[] = "/tmp/corvina-batch-XXXXXX";
  // The name is unlinked at once, so the file vanishes when the descriptor is closed; if it cannot
  // be made, the command is not run and no lines are returned.
  int fd = mkstemp(name);
  if (fd < 0) return {};
  unlink(name);
  int saved = out_;
  out_ = fd;  // error lines still go to the script's output
  Frame inner{frame.script, frame.script->lines.size(), frame.arguments};
  execute(command, inner);
  out_ = saved;
  // Rewind, because writing left the position at the end of the output.
  lseek(fd, 0, SEEK_SET);
  std::string captured;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) captured.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  return textLines(captured);
}

bool BatchInterpreter::forF(const std::string& rest, Frame& frame) {
  std::string text = trimLeft(rest);
  // Only the /f form is handled; syntax errors print a message and return true, so the script goes
  // on.
  if (lower(text.substr(0, 2)) != "/f") {
    print(kCommandSyntax);
    return true;
  }
  text = trimLeft(text.substr(2));
  std::string delims = " \t";
  char eol = ';';
  if (!text.empty() && text[0] == '"') {
    size_t close = text.find('"', 1);
    std::string options = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    size_t d = lower(options).find("delims=");
    // delims= takes everything after it up to the closing quote, so it has to be the last option:
    // "delims=," gives ",".
    if (d != std::string::npos) delims = options.substr(d + 7);
    size_t e = lower(options).find("eol=");
    // eol= takes one character; lines that start with it are skipped.
    if (e != std::string::npos && e + 4 < options.size()) eol = options[e + 4];
    text = trimLeft(close == std::string::npos ? "" : text.substr(close + 1));
  }
  if (text.size() < 2 || text[0] != '%') {
    print(kCommandSyntax);
    return true;
  }
  std::string variableName = text.substr(0, 2);
  text = trimLeft(text.substr(2));
  size_t open = text.find('(');
  if (lower(text.substr(0, 2)) != "in" || open == std::string::npos) {
    print(kCommandSyntax);
    return true;
  }
  size_t close = std::string::npos;
  bool inSingle = false;
  // A ) inside single quotes does not close the set, so a command such as 'x (y)' stays whole.
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\'') inSingle = !inSingle;
    if (text[i] == ')' && !inSingle) {
      close = i;
      break;
    }
  }
  std::string after = close == std::string::npos ? "" : trimLeft(text.substr(close + 1));
  if (close == std::string::npos || lower(after.substr(0, 2)) != "do") {
    print(kCommandSyntax);
    return true;
  }
  std::string set = trim(text.substr(open + 1, close - open - 1));
  std::string body = trimLeft(after.substr(2));

  std::vector<std::string> lines;
  // 'command' reads the command's output, "text" is one line, and anything else is a file read
  // through its host path; a file that cannot be read gives no lines.
  if (set.size() >= 2 && set.front() == '\'' && set.back() == '\'') {
    lines = capture(set.substr(1, set.size() - 2), frame);
  } else if (set.size() >= 2 && set.front() == '"') {
    lines.push_back(unquote(set));
  } else {
    std::ifstream in(platform::resolveHostPath(absolute(set)), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    lines = textLines(bytes.str());
  }
  for (const std::string& l : lines) {
    if (stopped_) return false;
    if (l.empty() || l[0] == eol) continue;
    // Only the first token is taken: with delims "," the line "a,b" gives "a". Lines made only of
    // delimiters are skipped.
    size_t begin = l.find_first_not_of(delims);
    if (begin == std::string::npos) continue;
    size_t end = l.find_first_of(delims, begin);
    std::string token = l.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // The loop stops when the body's command returns false, as it does for goto :eof or exit.
    if (!execute(substituteLoopVariable(body, variableName, token), frame)) return false;
  }
  return true;
}

bool BatchInterpreter::call(const std::string& rest, Frame& frame) {
  std::vector<std::string> args = splitKeepingQuotes(rest);
  if (args.empty()) return true;
  // A ":label" argument runs the same script from the line after the label, with the call's words
  // as its arguments; calls to a missing label fail, but the caller continues.
  if (args[0][0] == ':') {
    size_t start = lineAfterLabel(frame.script->lines, args[0].substr(1));
    if (start == std::string::npos) {
      fail("The system cannot find the batch label specified - " + args[0].substr(1));
      return true;
    }
    runScript(*frame.script, start, args);
    return true;
  }
  auto [word, parameters] = splitCommand(trimLeft(rest));
  // Anything else is run as a program, and its result becomes the status.
  status_ = runProgram(word, parameters);
  return true;
}

bool BatchInterpreter::gotoLabel(const std::string& rest, Frame& frame) {
  std::string label = trim(rest);
  if (!label.empty() && label[0] == ':') label = label.substr(1);
  // A leading colon is dropped, and only the first word counts as the label.
  label = label.substr(0, label.find_first_of(" \t"));
  // goto :eof and a missing label both return false, which ends the script's run at this point.
  if (lower(label) == "eof") return false;
  size_t next = lineAfterLabel(frame.script->lines, label);
  if (next == std::string::npos) {
    print("The system cannot find the batch label specified - " + label);
    return false;
  }
  frame.next = next;
  return true;
}

bool BatchInterpreter::ifCommand(const std::string& rest, Frame& frame) {
  auto [word, after] = nextWord(rest);
  bool negate = false;
  // /i is skipped; only the errorlevel and exist forms are understood, and neither of them
  // compares text.
  if (lower(word) == "/i") std::tie(word, after) = nextWord(after);
  if (lower(word) == "not") {
    negate = true;
    std::tie(word, after) = nextWord(after);
  }
  auto [operand, command] = nextWord(after);
  bool holds = false;
  if (lower(word) == "errorlevel" && !operand.empty() && !command.empty()) {
    // errorlevel N holds when the status is N or more: with status 2, "if errorlevel 1" runs its
    // command.
    holds = status_ >= std::atoi(operand.c_str());
  } else if (lower(word) == "exist" && !operand.empty() && !command.empty()) {
    holds = platform::pathExists(absolute(operand));
  } else {
    fail(kCommandSyntax);
    return true;
  }
  // The command runs only when the test's result differs from the negation.
  if (holds == negate) return true;
  return execute(command, frame);
}

bool BatchInterpreter::exitCommand(const std::string& rest, Frame& frame) {
  for (const std::string& a : splitKeepingQuotes(rest))
    if (lower(a) != "/b") status_ = std::atoi(a.c_str());
  // Moving the frame past the last line, and returning false, ends this script's run.
  frame.next = frame.script->lines.size();
  return false;
}

}  // namespace corvina::batch
