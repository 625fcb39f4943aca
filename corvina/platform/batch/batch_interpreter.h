// A small batch-file interpreter standing in for the system's command
// interpreter. It knows the commands the program's own batch files use:
// @, REM, setlocal/endlocal, echo (and echo on/off), set, a drive alone,
// cd, pushd/popd, for /F over a command's output, call (of a label or a
// batch file) with %1 and %~1, goto (and goto :eof), if [not] errorlevel N
// and if [not] exist, del, move, dir /s /b, exit; anything else is a program.
// As in the system's interpreter, a command that fails or is unknown prints
// an error line and the script goes on.
//
// Programs are taken only from the batch's own `path` and from folders the
// batch names, never from the current folder when it lies on a removable
// drive (an iPod's folder holds whatever was copied or unpacked there), nor
// from a folder a started program ran in, or below it: that is where an
// extractor writes what an archive holds.
//
// The reader (batch_reader), the expansion of variables (batch_expansion),
// the built-in commands (batch_commands) and the search for and start of
// programs (batch_programs) each have a file of their own.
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

  // Runs script text as if it were a batch file's content (the fuzz target).
  int runText(const std::string& text, const std::string& workingFolder);

  // Stops a script after this many command lines (a goto that loops for
  // ever); no limit unless set.
  void setLineLimit(size_t lines) { lineLimit_ = lines; }

 private:
  struct Script {
    std::string file;
    std::vector<std::string> lines;
  };
  // A running script or a called label: its lines, the line to run next and
  // %0, %1, ...
  struct Frame {
    const Script* script;
    size_t next;
    std::vector<std::string> arguments;
  };

  void enter(const std::string& workingFolder);
  int runLines(const Script& script, const std::vector<std::string>& arguments);
  int runScript(const Script& script, size_t startLine, const std::vector<std::string>& arguments);
  // Executes one command line (already expanded). Returns false when the
  // frame ends (goto :eof, exit).
  bool execute(const std::string& line, Frame& frame);
  std::string expand(const std::string& line, const Frame& frame) const;

  // Built-in commands (batch_commands.cpp).
  bool forF(const std::string& rest, Frame& frame);
  bool call(const std::string& rest, Frame& frame);
  bool gotoLabel(const std::string& rest, Frame& frame);
  bool ifCommand(const std::string& rest, Frame& frame);
  bool exitCommand(const std::string& rest, Frame& frame);
  void changeDrive(char drive);
  void echo(const std::string& rest);
  void set(const std::string& rest);
  void changeFolder(const std::string& rest);
  void del(const std::string& rest);
  void move(const std::string& rest);
  void dir(const std::string& rest);
  void pushd(const std::string& rest);
  void popd();
  void setlocal();
  void endlocal();
  // The output of a command line, as for /F reads it.
  std::vector<std::string> capture(const std::string& command, Frame& frame);

  // Programs (batch_programs.cpp).
  int runProgram(const std::string& name, const std::string& parameters);
  std::string findProgram(const std::string& name) const;
  // Whether programs may be taken from this folder (a Windows path);
  // `current` when it is the current folder, searched first.
  bool mayRunFrom(const std::string& folder, bool current) const;

  // Windows path of `path` taken from the current folder.
  std::string absolute(const std::string& path) const;
  std::string currentFolder() const;
  std::string variable(const std::string& name) const;
  // Lines end in CR LF, as the system's interpreter writes them.
  void print(const std::string& text);
  void printError(const std::string& text);
  // A command that failed: its message, and error level 1.
  void fail(const std::string& text);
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
  // Host folders started programs ran in: they may have written programs there.
  std::vector<std::string> programFolders_;
  int status_ = 0;
  size_t depth_ = 0;  // calls and batch files running inside one another
  size_t linesRun_ = 0;
  size_t lineLimit_ = static_cast<size_t>(-1);
  bool stopped_ = false;  // the whole batch ends (recursion or the line limit)
};

// Starts a batch file in a separate process that runs the interpreter and
// is not waited for; its output goes to the program's standard output.
// Returns 0 when it started, otherwise an errno value; the process id of
// the interpreter goes to `pid` (so the caller can tell when it has ended).
int startBatchDetached(const std::string& batchFile, const std::string& parameters,
                       const std::string& workingFolder, int* pid = nullptr);

}  // namespace corvina::batch
