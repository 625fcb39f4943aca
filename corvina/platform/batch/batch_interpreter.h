// A small batch-file interpreter standing in for the system's command
// interpreter. It knows the commands the program's own batch files use:
// @, REM, setlocal/endlocal, echo (and echo on/off), set, a drive alone,
// cd, pushd/popd, for /F over a command's output, call (of a label or a
// batch file) with %1 and %~1, goto (and goto :eof), del, move, dir /s /b,
// exit; anything else is a program looked up in the current folder and the
// batch's own `path`. As in the system's interpreter, a command that fails
// or is unknown prints an error line and the script goes on.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvina::batch {

class BatchInterpreter {
 public:
  // Output (the script's echo, built-in commands' text and the programs'
  // own output) goes to the file descriptor `outputFd`.
  explicit BatchInterpreter(int outputFd);

  // Runs a batch file (a Windows path) with its arguments, starting in
  // `workingFolder` (a Windows path; empty: the process's own folder).
  // Returns the exit status of the last command.
  int runFile(const std::string& batchFile, const std::vector<std::string>& arguments,
              const std::string& workingFolder);

 private:
  struct Frame;
  struct Script {
    std::string file;
    std::vector<std::string> lines;
  };

  int runScript(const Script& script, size_t startLine, const std::vector<std::string>& arguments);
  // Executes one command line (already expanded). Returns false when the
  // frame ends (goto :eof, exit).
  bool execute(const std::string& line, Frame& frame);
  std::string expand(const std::string& line, const Frame& frame) const;

  bool forF(const std::string& rest, Frame& frame);
  bool call(const std::string& rest, Frame& frame);
  bool gotoLabel(const std::string& rest, Frame& frame);
  void echo(const std::string& rest);
  void set(const std::string& rest);
  void changeFolder(const std::string& rest);
  void del(const std::string& rest);
  void move(const std::string& rest);
  void dir(const std::string& rest);
  void pushd(const std::string& rest);
  void popd();
  int runProgram(const std::string& name, const std::string& parameters);

  // Windows path of `path` taken from the current folder.
  std::string absolute(const std::string& path) const;
  std::string currentFolder() const;
  std::string findProgram(const std::string& name) const;
  std::string variable(const std::string& name) const;
  // Lines end in CR LF, as the system's interpreter writes them.
  void print(const std::string& text);
  void printError(const std::string& text);
  static void writeLine(int fd, const std::string& text);

  int out_, err_;
  bool echoOn_ = true;
  char drive_ = 'C';
  std::map<char, std::string> folders_;   // current folder of each drive, "\" based
  std::map<std::string, std::string> variables_;  // names upper-cased
  struct Saved {
    std::map<std::string, std::string> variables;
    char drive;
    std::map<char, std::string> folders;
  };
  std::vector<Saved> locals_;
  std::vector<std::string> pushed_;
  int status_ = 0;
};

// Starts a batch file in a separate process that runs the interpreter and
// is not waited for; its output goes to the program's standard output.
// Returns 0 when it started, otherwise an errno value.
int startBatchDetached(const std::string& batchFile, const std::string& parameters,
                       const std::string& workingFolder);

}  // namespace corvina::batch
