/*
 * Converts a source file with an external ffmpeg into a `.part` file beside the final output,
 * renamed on success. `convert` checks the paths, builds ffmpeg's arguments and calls
 * `runAndWait`. That function spawns ffmpeg, keeps the last line of its error stream and waits.
 * `stopRequested` and `runningChild` are shared with a signal handler, which passes SIGINT or
 * SIGTERM on to the running child.
 */
#include "conversion.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/converter_output_naming.h"

extern char** environ;

namespace videoconverter {

namespace {

// Set by the signal handler and read by `runAndWait` and `convert`.
volatile sig_atomic_t stopRequested = 0;
volatile pid_t runningChild = 0;

void onStopSignal(int) {
  stopRequested = 1;
  if (runningChild > 0) kill(runningChild, SIGTERM);
}

std::string ffmpegProgram() {
  // An empty `CORVINA_FFMPEG` counts as unset.
  const char* program = std::getenv("CORVINA_FFMPEG");
  return program && *program ? program : "ffmpeg";
}

// The last line with text of what a program wrote on its error stream,
// read as it comes; only a bounded tail is kept.
class LastLine {
 public:
  void add(const char* bytes, size_t n) {
    tail_.append(bytes, n);
    // Above 8192 bytes only the last 4096 are kept, so the line still ends at the stream's end.
    if (tail_.size() > 8192) tail_.erase(0, tail_.size() - 4096);
  }
  std::string get() const {
    // Trailing whitespace is skipped first: for "a\nb\r\n" the end is 'b', the newline before it
    // is at index 1, and the result is "b".
    const size_t end = tail_.find_last_not_of(" \r\n\t");
    if (end == std::string::npos) return {};
    const size_t newline = tail_.find_last_of("\r\n", end);
    const size_t start = newline == std::string::npos ? 0 : newline + 1;
    return tail_.substr(start, end + 1 - start);
  }

 private:
  std::string tail_;
};

// Runs argv and waits; the exit status, or -1 with errno text in error. The
// program's error stream is read, not passed on, and its last line goes to
// lastErrorLine: the converter itself reports a failure in one line.
int runAndWait(const std::vector<std::string>& argv, std::string& error, std::string& lastErrorLine) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  int errorPipe[2];
  // `O_CLOEXEC` keeps the pipe ends out of the child except the write end that `dup2` makes its
  // standard error.
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that `read` returns 0 once the child and its descendants
  // close theirs.
  close(errorPipe[1]);
  if (rc != 0) {
    close(errorPipe[0]);
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  runningChild = pid;
  // A signal that came before `runningChild` was set could not reach the child, so it is passed on
  // here.
  if (stopRequested) kill(pid, SIGTERM);
  LastLine last;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(errorPipe[0], buffer, sizeof buffer);
    if (got > 0)
      last.add(buffer, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  close(errorPipe[0]);
  lastErrorLine = last.get();
  int status = 0;
  // `waitpid` is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("waiting for ffmpeg failed: ") + std::strerror(errno);
      runningChild = 0;
      return -1;
    }
  }
  runningChild = 0;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by a signal gives 128 plus the signal number.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

ConversionResult convert(const std::string& sourcePath, const std::string& destinationFolder, Profile profile) {
  namespace fs = std::filesystem;
  ConversionResult result;
  std::error_code ec;
  if (!fs::is_regular_file(sourcePath, ec)) {
    result.error = "source file not found: " + sourcePath;
    return result;
  }
  if (!fs::is_directory(destinationFolder, ec)) {
    result.error = "destination folder not found: " + destinationFolder;
    return result;
  }
  // The output is named after the source file's own (long) name, whatever
  // form of its path the caller passed.
  const std::string outputName = outputFileName(fs::path(sourcePath).filename().string());
  const fs::path output = fs::path(destinationFolder) / outputName;
  const fs::path partial = fs::path(destinationFolder) / partialFileName(outputName);
  // When the output does not exist yet, `equivalent` reports false with an error code, and the
  // conversion goes on.
  if (fs::equivalent(sourcePath, output, ec)) {
    result.error = "the output would replace the source: " + output.string();
    return result;
  }

  // "file:" keeps ffmpeg from reading a name with a colon as a protocol.
  std::vector<std::string> argv = {ffmpegProgram(), "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                   "-i", "file:" + fs::absolute(sourcePath, ec).string(), "-map", "0:v:0",
                                   "-map", "0:a:0?"};
  for (const std::string& option : encoderOptions(profile)) argv.push_back(option);
  argv.push_back("file:" + fs::absolute(partial, ec).string());

  std::string error, ffmpegSaid;
  const int status = runAndWait(argv, error, ffmpegSaid);
  // A zero exit status still fails when the partial file is missing or empty, and so does a stop
  // request; the partial file is removed in every failing case.
  if (status != 0 || stopRequested || !fs::is_regular_file(partial, ec) || fs::file_size(partial, ec) == 0) {
    fs::remove(partial, ec);
    if (stopRequested)
      result.error = "conversion stopped";
    else if (status < 0)
      result.error = error;
    else
      result.error = "ffmpeg failed on " + sourcePath + " (exit status " + std::to_string(status) + ")" +
                     (ffmpegSaid.empty() ? "" : ": " + ffmpegSaid);
    return result;
  }
  // The rename replaces an earlier output only once the new one is complete.
  fs::rename(partial, output, ec);
  if (ec) {
    fs::remove(partial, ec);
    result.error = "cannot rename the finished output to " + output.string();
    return result;
  }
  result.ok = true;
  result.outputPath = output.string();
  return result;
}

}  // namespace videoconverter
