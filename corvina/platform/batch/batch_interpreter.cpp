#include "batch_interpreter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/shell_execute.h"
#include "platform/text_file.h"

namespace fs = std::filesystem;

namespace corvina::batch {
namespace {

const char* const kSyntaxIncorrect = "The filename, directory name, or volume label syntax is incorrect.";
const char* const kPathNotFound = "The system cannot find the path specified.";
const char* const kFileNotFound = "The system cannot find the file specified.";

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

std::string trim(const std::string& text) {
  std::string left = trimLeft(text);
  while (!left.empty() && isBlank(left.back())) left.pop_back();
  return left;
}

std::string unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '"') return text.substr(1);
  return text;
}

// Splits at blanks outside double quotes; the quotes stay in the pieces, as
// the system's interpreter keeps them in %1.
std::vector<std::string> splitKeepingQuotes(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && isBlank(c)) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The command word and the rest of a command line.
std::pair<std::string, std::string> splitCommand(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && !isBlank(line[end]) && line[end] != '"') ++end;
  // "echo." and "cd.." have their argument glued to the word.
  size_t dot = line.find_first_of(".\\/", 0);
  if (dot != std::string::npos && dot > 0 && dot < end) {
    std::string word = lower(line.substr(0, dot));
    if (word == "echo" || word == "cd" || word == "chdir") end = dot;
  }
  std::string rest = line.substr(end);
  if (!rest.empty() && isBlank(rest[0])) rest = rest.substr(1);
  return {line.substr(0, end), rest};
}

bool wildcardMatch(const char* pattern, const char* name) {
  for (; *pattern; ++pattern, ++name) {
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (wildcardMatch(pattern + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name) return false;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name)))
      return false;
  }
  return *name == '\0';
}

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::string folderOf(const std::string& windowsPath) {
  size_t slash = windowsPath.find_last_of('\\');
  if (slash == std::string::npos) return windowsPath;
  return slash <= 2 ? windowsPath.substr(0, 3) : windowsPath.substr(0, slash);
}

std::string nameOf(const std::string& windowsPath) {
  size_t slash = windowsPath.find_last_of('\\');
  return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name) {
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

}  // namespace

struct BatchInterpreter::Frame {
  const Script* script;
  size_t next;  // the line to run next
  std::vector<std::string> arguments;  // %0, %1, ...
};

BatchInterpreter::BatchInterpreter(int outputFd) : out_(outputFd), err_(outputFd) {
  // The batch's own search path starts from the host's, in Windows form.
  std::string path;
  if (const char* host = std::getenv("PATH")) {
    std::stringstream entries(host);
    std::string entry;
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

std::string BatchInterpreter::currentFolder() const {
  auto found = folders_.find(drive_);
  std::string folder = found == folders_.end() ? "\\" : found->second;
  return std::string(1, drive_) + ":" + folder;
}

std::string BatchInterpreter::absolute(const std::string& path) const {
  std::string p = unquote(path);
  std::string result;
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
  std::string normal = result.substr(0, 2) + "\\";
  for (size_t i = 0; i < names.size(); ++i) normal += (i ? "\\" : "") + names[i];
  return normal;
}

std::string BatchInterpreter::variable(const std::string& name) const {
  std::string key = upper(name);
  if (key == "CD") return currentFolder();
  if (key == "ERRORLEVEL" && !variables_.count(key)) return std::to_string(status_);
  auto found = variables_.find(key);
  return found == variables_.end() ? std::string() : found->second;
}

std::string BatchInterpreter::expand(const std::string& line, const Frame& frame) const {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone % at the end disappears
    char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(next))) {
      size_t n = static_cast<size_t>(next - '0');
      if (n < frame.arguments.size()) out += frame.arguments[n];
      ++i;
    } else if (next == '~' && i + 2 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 2]))) {
      size_t n = static_cast<size_t>(line[i + 2] - '0');
      if (n < frame.arguments.size()) out += unquote(frame.arguments[n]);
      i += 2;
    } else if (next == '*') {
      for (size_t n = 1; n < frame.arguments.size(); ++n) out += (n > 1 ? " " : "") + frame.arguments[n];
      ++i;
    } else {
      size_t close = line.find('%', i + 1);
      if (close == std::string::npos) continue;  // the lone % is dropped
      out += variable(line.substr(i + 1, close - i - 1));
      i = close;
    }
  }
  return out;
}

int BatchInterpreter::runFile(const std::string& batchFile, const std::vector<std::string>& arguments,
                              const std::string& workingFolder) {
  std::string start = workingFolder;
  if (start.empty()) {
    char host[4096];
    if (getcwd(host, sizeof host)) start = platform::toWindowsPath(host);
  }
  if (start.size() >= 2 && start[1] == ':') {
    drive_ = static_cast<char>(std::toupper(static_cast<unsigned char>(start[0])));
    folders_[drive_] = absolute(start).substr(2);
  }

  std::string host = platform::resolveHostPath(batchFile);
  std::ifstream in(host, std::ios::binary);
  if (host.empty() || !in) {
    print(std::string(kFileNotFound));
    return 1;
  }
  Script script{batchFile, {}};
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::stringstream text(platform::fromWindows1252(bytes.str()));
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    script.lines.push_back(line);
  }
  std::vector<std::string> frameArguments{batchFile};
  frameArguments.insert(frameArguments.end(), arguments.begin(), arguments.end());
  size_t depth = locals_.size();
  int status = runScript(script, 0, frameArguments);
  // The end of a batch file ends its setlocal.
  while (locals_.size() > depth) {
    variables_ = locals_.back().variables;
    drive_ = locals_.back().drive;
    folders_ = locals_.back().folders;
    locals_.pop_back();
  }
  return status;
}

int BatchInterpreter::runScript(const Script& script, size_t startLine, const std::vector<std::string>& arguments) {
  Frame frame{&script, startLine, arguments};
  while (frame.next < script.lines.size()) {
    std::string raw = trimLeft(script.lines[frame.next++]);
    if (raw.empty() || raw[0] == ':') continue;  // labels are not run
    std::string line = expand(raw, frame);
    bool quiet = false;
    while (!line.empty() && line[0] == '@') {
      line = trimLeft(line.substr(1));
      quiet = true;
    }
    if (echoOn_ && !quiet && !line.empty()) print(currentFolder() + ">" + line);
    if (!execute(line, frame)) break;
  }
  return status_;
}

bool BatchInterpreter::execute(const std::string& commandLine, Frame& frame) {
  std::string line = trimLeft(commandLine);
  while (!line.empty() && line[0] == '@') line = trimLeft(line.substr(1));
  if (line.empty()) return true;
  // A drive alone makes it the current drive.
  std::string trimmed = trim(line);
  if (trimmed.size() == 2 && trimmed[1] == ':' && std::isalpha(static_cast<unsigned char>(trimmed[0]))) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(trimmed[0])));
    if (platform::toHostPath(std::string(1, drive) + ":").empty()) {
      print("The system cannot find the drive specified.");
      status_ = 1;
    } else {
      drive_ = drive;
      status_ = 0;
    }
    return true;
  }
  auto [word, rest] = splitCommand(line);
  std::string command = lower(word);
  if (command == "rem") return true;
  if (command == "setlocal") {
    locals_.push_back({variables_, drive_, folders_});
    return true;
  }
  if (command == "endlocal") {
    if (!locals_.empty()) {
      variables_ = locals_.back().variables;
      drive_ = locals_.back().drive;
      folders_ = locals_.back().folders;
      locals_.pop_back();
    }
    return true;
  }
  if (command == "echo") return echo(rest), true;
  if (command == "set") return set(rest), true;
  if (command == "cd" || command == "chdir") return changeFolder(rest), true;
  if (command == "pushd") return pushd(rest), true;
  if (command == "popd") return popd(), true;
  if (command == "del" || command == "erase") return del(rest), true;
  if (command == "move") return move(rest), true;
  if (command == "dir") return dir(rest), true;
  if (command == "for") return forF(rest, frame);
  if (command == "call") return call(rest, frame);
  if (command == "goto") return gotoLabel(rest, frame);
  if (command == "exit") {
    std::vector<std::string> args = splitKeepingQuotes(rest);
    for (const std::string& a : args)
      if (lower(a) != "/b") status_ = std::atoi(a.c_str());
    frame.next = frame.script->lines.size();
    return false;
  }
  status_ = runProgram(word, rest);
  return true;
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
  if (text.size() >= 2 && text.front() == '"') text = unquote(text);
  size_t equals = text.find('=');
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
    print(kSyntaxIncorrect);
    status_ = 1;
    return;
  }
  if (!platform::folderExists(path)) {
    print(kPathNotFound);
    status_ = 1;
    return;
  }
  // The folder keeps the case of the names on the disk.
  std::string windows = platform::toWindowsPath(platform::resolveHostPath(path));
  if (windows.size() < 2 || std::toupper(static_cast<unsigned char>(windows[0])) != path[0]) windows = path;
  char drive = path[0];
  folders_[drive] = windows.substr(2).empty() ? "\\" : windows.substr(2);
  if (switchDrive) drive_ = drive;
  status_ = 0;
}

void BatchInterpreter::pushd(const std::string& rest) {
  std::string before = currentFolder();
  if (trim(rest).empty()) return;
  std::string path = absolute(trim(rest));
  if (!platform::folderExists(path)) {
    print(kPathNotFound);
    status_ = 1;
    return;
  }
  pushed_.push_back(before);
  drive_ = path[0];
  folders_[drive_] = path.substr(2);
  status_ = 0;
}

void BatchInterpreter::popd() {
  // With nothing pushed popd does nothing, silently.
  if (pushed_.empty()) return;
  std::string back = pushed_.back();
  pushed_.pop_back();
  drive_ = back[0];
  folders_[drive_] = back.substr(2);
}

void BatchInterpreter::del(const std::string& rest) {
  status_ = 0;
  for (const std::string& arg : splitKeepingQuotes(rest)) {
    if (arg[0] == '/') continue;  // /f /q: nothing is ever asked here
    std::string path = absolute(arg);
    std::string folder = folderOf(path), pattern = nameOf(path);
    if (!platform::hasValidNames(hasWildcard(pattern) ? folder : path)) {
      print(kSyntaxIncorrect);
      status_ = 1;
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
      print("Could Not Find " + path);
      continue;
    }
    for (const std::string& name : names) {
      try {
        platform::deleteFile(name);
      } catch (const platform::FileSystemError&) {
        print("Access is denied.");
        status_ = 1;
      }
    }
  }
}

void BatchInterpreter::move(const std::string& rest) {
  std::vector<std::string> args;
  for (const std::string& a : splitKeepingQuotes(rest))
    if (a[0] != '/') args.push_back(a);
  if (args.size() != 2) {
    print("The syntax of the command is incorrect.");
    status_ = 1;
    return;
  }
  std::string from = absolute(args[0]), to = absolute(args[1]);
  if (!platform::hasValidNames(from) || !platform::hasValidNames(to)) {
    print(kSyntaxIncorrect);
    status_ = 1;
    return;
  }
  if (!platform::pathExists(from)) {
    print(kFileNotFound);
    status_ = 1;
    return;
  }
  std::string hostFrom = platform::resolveHostPath(from);
  // Into a folder, the file keeps its name as it is on the disk.
  if (platform::folderExists(to)) to = join(to, fs::path(hostFrom).filename().string());
  std::string hostTo = platform::resolveHostPath(to);
  std::error_code ec;
  if (!hostTo.empty() && hostTo != hostFrom && fs::is_regular_file(hostTo, ec)) fs::remove(hostTo, ec);
  if (hostTo.empty() || (fs::rename(hostFrom, hostTo, ec), ec)) {
    print("Access is denied.");
    status_ = 1;
    return;
  }
  print("        1 file(s) moved.");
  status_ = 0;
}

void BatchInterpreter::dir(const std::string& rest) {
  bool recursive = false;
  std::string pattern;
  std::string text = rest;
  // Switches may be glued together ("/s/b").
  for (const std::string& piece : splitKeepingQuotes(text)) {
    if (piece[0] == '/') {
      for (size_t i = 0; i + 1 < piece.size(); ++i)
        if (piece[i] == '/' && std::tolower(static_cast<unsigned char>(piece[i + 1])) == 's') recursive = true;
    } else {
      pattern = piece;
    }
  }
  std::string path = absolute(pattern.empty() ? "*" : pattern);
  std::string start = folderOf(path), mask = nameOf(path);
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
  // sub-folders in turn.
  bool found = false;
  std::vector<std::pair<std::string, std::string>> pending{{start, hostStart}};
  while (!pending.empty()) {
    auto [windows, host] = pending.front();
    pending.erase(pending.begin());
    std::vector<std::string> files, folders;
    for (const auto& entry : fs::directory_iterator(host, ec)) {
      std::string name = entry.path().filename().string();
      if (entry.is_directory(ec))
        folders.push_back(name);
      else if (wildcardMatch(mask.c_str(), name.c_str()))
        files.push_back(name);
    }
    auto byName = [](const std::string& a, const std::string& b) { return lower(a) < lower(b); };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    for (const std::string& name : files) {
      print(join(windows, name));
      found = true;
    }
    if (!recursive) break;
    std::vector<std::pair<std::string, std::string>> below;
    for (const std::string& name : folders) below.push_back({join(windows, name), host + "/" + name});
    pending.insert(pending.begin(), below.begin(), below.end());
  }
  status_ = found ? 0 : 1;
  if (!found) printError("File Not Found");
}

bool BatchInterpreter::forF(const std::string& rest, Frame& frame) {
  std::string text = trimLeft(rest);
  if (lower(text.substr(0, 2)) != "/f") {
    print("The syntax of the command is incorrect.");
    return true;
  }
  text = trimLeft(text.substr(2));
  std::string delims = " \t";
  char eol = ';';
  if (!text.empty() && text[0] == '"') {
    size_t close = text.find('"', 1);
    std::string options = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    size_t d = lower(options).find("delims=");
    if (d != std::string::npos) delims = options.substr(d + 7);
    size_t e = lower(options).find("eol=");
    if (e != std::string::npos && e + 4 < options.size()) eol = options[e + 4];
    text = trimLeft(close == std::string::npos ? "" : text.substr(close + 1));
  }
  if (text.size() < 2 || text[0] != '%') {
    print("The syntax of the command is incorrect.");
    return true;
  }
  std::string variableName = text.substr(0, 2);
  text = trimLeft(text.substr(2));
  size_t open = text.find('(');
  if (lower(text.substr(0, 2)) != "in" || open == std::string::npos) {
    print("The syntax of the command is incorrect.");
    return true;
  }
  size_t close = std::string::npos;
  bool inSingle = false;
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\'') inSingle = !inSingle;
    if (text[i] == ')' && !inSingle) {
      close = i;
      break;
    }
  }
  std::string after = close == std::string::npos ? "" : trimLeft(text.substr(close + 1));
  if (close == std::string::npos || lower(after.substr(0, 2)) != "do") {
    print("The syntax of the command is incorrect.");
    return true;
  }
  std::string set = trim(text.substr(open + 1, close - open - 1));
  std::string body = trimLeft(after.substr(2));

  std::vector<std::string> lines;
  if (set.size() >= 2 && set.front() == '\'' && set.back() == '\'') {
    // The command's output, captured through a temporary file.
    char name[] = "/tmp/corvina-batch-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return true;
    unlink(name);
    int saved = out_;
    out_ = fd;
    Frame inner{frame.script, frame.script->lines.size(), frame.arguments};
    execute(set.substr(1, set.size() - 2), inner);
    out_ = saved;
    lseek(fd, 0, SEEK_SET);
    std::string captured;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) captured.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    std::stringstream stream(captured);
    std::string l;
    while (std::getline(stream, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  } else if (set.size() >= 2 && set.front() == '"') {
    lines.push_back(unquote(set));
  } else {
    std::ifstream in(platform::resolveHostPath(absolute(set)), std::ios::binary);
    std::string l;
    while (std::getline(in, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  for (const std::string& l : lines) {
    if (l.empty() || l[0] == eol) continue;
    size_t begin = l.find_first_not_of(delims);
    if (begin == std::string::npos) continue;
    size_t end = l.find_first_of(delims, begin);
    std::string token = l.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::string command;
    for (size_t i = 0; i < body.size(); ++i) {
      if (body.compare(i, variableName.size(), variableName) == 0) {
        command += token;
        i += variableName.size() - 1;
      } else {
        command += body[i];
      }
    }
    if (!execute(command, frame)) return false;
  }
  return true;
}

bool BatchInterpreter::call(const std::string& rest, Frame& frame) {
  std::vector<std::string> args = splitKeepingQuotes(rest);
  if (args.empty()) return true;
  if (args[0][0] == ':') {
    std::string label = lower(args[0].substr(1));
    const Script& script = *frame.script;
    for (size_t i = 0; i < script.lines.size(); ++i) {
      std::string l = trimLeft(script.lines[i]);
      if (l.empty() || l[0] != ':') continue;
      std::string name = trimLeft(l.substr(1));
      name = name.substr(0, name.find_first_of(" \t"));
      if (lower(name) != label) continue;
      runScript(script, i + 1, args);
      return true;
    }
    print("The system cannot find the batch label specified - " + args[0].substr(1));
    status_ = 1;
    return true;
  }
  std::string program = findProgram(unquote(args[0]));
  std::string extension = lower(fs::path(program).extension().string());
  if (!program.empty() && (extension == ".bat" || extension == ".cmd")) {
    std::vector<std::string> batchArgs(args.begin() + 1, args.end());
    status_ = runFile(program, batchArgs, currentFolder());
    return true;
  }
  auto [word, parameters] = splitCommand(trimLeft(rest));
  status_ = runProgram(word, parameters);
  return true;
}

bool BatchInterpreter::gotoLabel(const std::string& rest, Frame& frame) {
  std::string label = lower(trim(rest));
  if (!label.empty() && label[0] == ':') label = label.substr(1);
  label = label.substr(0, label.find_first_of(" \t"));
  if (label == "eof") return false;
  const Script& script = *frame.script;
  for (size_t i = 0; i < script.lines.size(); ++i) {
    std::string l = trimLeft(script.lines[i]);
    if (l.empty() || l[0] != ':') continue;
    std::string name = trimLeft(l.substr(1));
    if (lower(name.substr(0, name.find_first_of(" \t"))) == label) {
      frame.next = i + 1;
      return true;
    }
  }
  print("The system cannot find the batch label specified - " + label);
  return false;
}

std::string BatchInterpreter::findProgram(const std::string& name) const {
  static const char* const kExtensions[] = {".COM", ".EXE", ".BAT", ".CMD"};
  std::string ext = lower(fs::path(name).extension().string());
  bool hasExtension = ext == ".com" || ext == ".exe" || ext == ".bat" || ext == ".cmd";
  auto tryBase = [&](const std::string& base) -> std::string {
    if (hasExtension && platform::fileExists(base)) return base;
    for (const char* e : kExtensions)
      if (platform::fileExists(base + e)) return base + e;
    return {};
  };
  if (name.find_first_of("\\/:") != std::string::npos) return tryBase(absolute(name));
  if (std::string found = tryBase(join(currentFolder(), name)); !found.empty()) return found;
  std::stringstream entries(variable("PATH"));
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    entry = trim(unquote(trim(entry)));
    if (entry.size() < 2 || entry[1] != ':') continue;
    if (std::string found = tryBase(join(entry, name)); !found.empty()) return found;
  }
  return {};
}

int BatchInterpreter::runProgram(const std::string& name, const std::string& parameters) {
  std::string program = findProgram(unquote(name));
  if (program.empty()) {
    print("'" + unquote(name) + "' is not recognized as an internal or external command,");
    print("operable program or batch file.");
    return 9009;
  }
  std::string extension = lower(fs::path(program).extension().string());
  if (extension == ".bat" || extension == ".cmd") {
    return runFile(program, splitKeepingQuotes(parameters), currentFolder());
  }
  std::vector<std::string> argv{platform::resolveHostPath(program)};
  for (std::string& a : platform::splitCommandLine(parameters)) argv.push_back(std::move(a));
  std::string folder = platform::resolveHostPath(currentFolder());
  // The programs resolve Windows paths through the same drive map.
  std::vector<std::string> environment{"CORVINA_DRIVES=" + platform::formatDriveSpec(platform::drives())};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "CORVINA_DRIVES=", 15) != 0) environment.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) {
    print("Not enough memory resources are available to process this command.");
    return 1;
  }
  if (child == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    dup2(out_, 1);
    dup2(err_, 2);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
    const char* failure = "This program cannot be run.\r\n";
    ssize_t ignored = write(1, failure, std::strlen(failure));
    (void)ignored;
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int startBatchDetached(const std::string& batchFile, const std::string& parameters,
                       const std::string& workingFolder) {
  // The grandchild runs the interpreter; the child ends at once so nobody
  // has to wait for it.
  pid_t child = fork();
  if (child < 0) return errno;
  if (child == 0) {
    if (fork() == 0) {
      setsid();
      std::vector<std::string> args = splitKeepingQuotes(parameters);
      BatchInterpreter interpreter(1);
      int status = interpreter.runFile(batchFile, args, workingFolder);
      std::fflush(nullptr);
      _exit(status & 0xff);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}

}  // namespace corvina::batch
