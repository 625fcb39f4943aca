// Finding and starting the programs a batch names.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "batch_interpreter.h"
#include "batch_reader.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/shell_execute.h"

namespace fs = std::filesystem;

namespace corvina::batch {
namespace {

// Decides by extension alone, ignoring case, so ".BAT" and ".cmd" both count.
bool isBatchFile(const std::string& path) {
  std::string extension = lower(fs::path(path).extension().string());
  return extension == ".bat" || extension == ".cmd";
}

// Host form used to compare folders: weakly_canonical resolves symbolic links in the part that
// exists, and if it fails the plain resolved path is normalised instead; an unmapped Windows path
// gives an empty string.
std::string lexicalHostPath(const std::string& windowsPath) {
  std::string host = platform::resolveHostPath(windowsPath);
  if (host.empty()) return host;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(host, ec);
  return (ec ? fs::path(host) : real).lexically_normal().string();
}

// True when path is folder itself or lies below it on a whole component: "/m/x" holds "/m/x/y" but
// not "/m/xy"; an empty folder holds nothing.
bool holds(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.rfind(folder, 0) != 0) return false;
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

}  // namespace

bool BatchInterpreter::mayRunFrom(const std::string& folder, bool current) const {
  // A folder that maps to no host path is refused; the removable-drive check applies only when
  // current is set, so PATH entries skip it.
  std::string host = lexicalHostPath(folder);
  if (host.empty()) return false;
  // What an archive unpacked, or a device holds, is never run.
  if (current && platform::onRemovableDrive(host)) return false;
  // Any folder at or below one that a started program ran in is refused.
  for (const std::string& written : programFolders_)
    if (holds(written, host)) return false;
  return true;
}

std::string BatchInterpreter::findProgram(const std::string& name) const {
  static const char* const kExtensions[] = {".COM", ".EXE", ".BAT", ".CMD"};
  std::string ext = lower(fs::path(name).extension().string());
  // With a known extension the exact name is tried first; after that, and for other names, each
  // extension in kExtensions is appended in order, so "tool" finds tool.COM before tool.EXE.
  bool hasExtension = ext == ".com" || ext == ".exe" || ext == ".bat" || ext == ".cmd";
  auto tryIn = [&](const std::string& folder, const std::string& base, bool current) -> std::string {
    if (!mayRunFrom(folder, current)) return {};
    std::string path = folder.back() == '\\' ? folder + base : folder + "\\" + base;
    if (hasExtension && platform::fileExists(path)) return path;
    for (const char* e : kExtensions)
      if (platform::fileExists(path + e)) return path + e;
    return {};
  };
  if (name.empty()) return {};
  if (name.find_first_of("\\/:") != std::string::npos) {
    // A name with a folder: a relative one is taken from the current folder.
    std::string path = absolute(name);
    size_t slash = path.find_last_of('\\');
    // Only a relative name counts as the current folder and gets the removable-drive check;
    // "C:\x.exe" and "\x.exe" do not.
    bool relative = !(name.size() >= 2 && name[1] == ':') && name[0] != '\\' && name[0] != '/';
    // A last separator at index 2 means the root: "C:\x.exe" gives folder "C:\" and name "x.exe".
    std::string folder = slash <= 2 ? path.substr(0, 3) : path.substr(0, slash);
    return tryIn(folder, path.substr(slash + 1), relative);
  }
  // The current folder is searched before any PATH entry.
  if (std::string found = tryIn(currentFolder(), name, true); !found.empty()) return found;
  std::stringstream entries(variable("PATH"));
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    entry = trim(unquote(trim(entry)));
    // Entries with no drive letter after unquoting are skipped, so relative PATH entries are never
    // searched.
    if (entry.size() < 2 || entry[1] != ':') continue;
    if (std::string found = tryIn(absolute(entry), name, false); !found.empty()) return found;
  }
  return {};
}

int BatchInterpreter::runProgram(const std::string& name, const std::string& parameters) {
  std::string program = findProgram(unquote(name));
  if (program.empty()) {
    print("'" + unquote(name) + "' is not recognized as an internal or external command,");
    print("operable program or batch file.");
    // 9009 becomes the error level for an unknown command.
    return 9009;
  }
  // A batch file runs in this same interpreter, sharing its variables and limits, starting from
  // the current folder.
  if (isBatchFile(program)) return runFile(program, splitKeepingQuotes(parameters), currentFolder());

  std::vector<std::string> argv{platform::resolveHostPath(program)};
  for (std::string& a : platform::splitCommandLine(parameters)) argv.push_back(std::move(a));
  // The child changes into this host folder; the same folder is recorded below before the fork, so
  // it stays barred even if the start fails.
  std::string folder = platform::resolveHostPath(currentFolder());
  // From now on the folder may hold what the program wrote: no program is
  // taken from it or from below it.
  programFolders_.push_back(lexicalHostPath(currentFolder()));
  // The programs resolve Windows paths through the same drive map.
  std::vector<std::string> environment{"CORVINA_DRIVES=" + platform::formatDriveSpec(platform::drives())};
  // The inherited environment is copied except any CORVINA_DRIVES entry, so the child sees only
  // the one built from the current drive map.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "CORVINA_DRIVES=", 15) != 0) environment.push_back(*e);
  // The pointer arrays are built only once the string vectors are complete, since growing a vector
  // can move its strings and invalidate data().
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
    // In the child, standard input reads nothing and output and errors go to the interpreter's
    // descriptors.
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    dup2(out_, 1);
    dup2(err_, 2);
    // A folder that cannot be entered, or a failed execve, ends the child with 127; only the
    // execve failure prints a message.
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
    const char* failure = "This program cannot be run.\r\n";
    ssize_t ignored = write(1, failure, std::strlen(failure));
    (void)ignored;
    _exit(127);
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it; a child ended by a signal gives 1.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace corvina::batch
