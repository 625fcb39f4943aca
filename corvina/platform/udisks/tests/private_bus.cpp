/*
 * Starts programs beside a test and ends them again, among them a private dbus-daemon whose
 * address becomes the bus address for the rest of the test. BackgroundProgram forks and execs one
 * program, optionally catching its standard output through a pipe, and keeps its process id so
 * that running() can notice its end and stop() can end and reap it. PrivateBus runs dbus-daemon
 * through start(), which returns the address the daemon prints as its first line.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

// The child's environment starts as a copy of the test's own, with the caller's entries appended.
extern char** environ;

namespace corvina::testing {

BackgroundProgram::~BackgroundProgram() { stop(); }

void BackgroundProgram::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                              int standardOutput) {
  // Both argument lists are built before fork, so the child only calls prctl, dup2, execvpe and
  // _exit before the program replaces it.
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.push_back(*entry);
  entries.insert(entries.end(), environment.begin(), environment.end());
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : entries) env.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  env.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Ends with the test also when the test is killed (a daemon that drops
    // its privileges forgets this, and ends with the bus instead).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (standardOutput >= 0) dup2(standardOutput, STDOUT_FILENO);
    // execvpe searches PATH for a bare name such as "dbus-daemon".
    execvpe(args[0], args.data(), env.data());
    // Exit code 127 when exec fails; _exit skips the parent's atexit handlers and copied stdio
    // buffers.
    _exit(127);
  }
}

std::string BackgroundProgram::start(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  int out[2];
  // Both ends are close-on-exec; dup2 in the child clears the flag on the copy only, so the
  // program keeps just its standard output.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  spawn(argv, environment, out[1]);
  // Closing our copy of the write end lets read() return 0 once the child ends, instead of waiting
  // out the timeout.
  close(out[1]);
  output_ = out[0];
  std::string line;
  pollfd ready{output_, POLLIN, 0};
  char c;
  while (poll(&ready, 1, 10000) > 0 && read(output_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void BackgroundProgram::launch(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  spawn(argv, environment, -1);
}

bool BackgroundProgram::running() {
  // waitpid returns 0 while the child still runs and nonzero once it has ended (reaping it) or
  // cannot be waited for; either marks it gone.
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;
  return pid_ > 0;
}

// Safe to repeat: both fields go back to -1, and the destructor calls it again.
void BackgroundProgram::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
  pid_ = -1;
  output_ = -1;
}

bool PrivateBus::start() {
  // --print-address makes the daemon's first line its address, so an empty result means it printed
  // none within ten seconds.
  address_ = daemon_.start({"dbus-daemon", "--session", "--nofork", "--print-address"});
  return !address_.empty();
}

bool PrivateBus::startOpenToEveryUser(const std::string& folder) {
  std::string config = folder + "/bus.conf";
  // The temporary ofstream is flushed and closed at the end of this statement, before dbus-daemon
  // reads the file.
  std::ofstream(config) << "<busconfig>\n"
                           "  <include>/usr/share/dbus-1/session.conf</include>\n"
                           "  <policy context=\"default\"><allow user=\"*\"/></policy>\n"
                           "</busconfig>\n";
  address_ = daemon_.start({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"});
  return !address_.empty();
}

}  // namespace corvina::testing
