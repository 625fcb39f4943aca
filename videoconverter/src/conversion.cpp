#include "conversion.h"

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

volatile sig_atomic_t stopRequested = 0;
volatile pid_t runningChild = 0;

void onStopSignal(int) {
  stopRequested = 1;
  if (runningChild > 0) kill(runningChild, SIGTERM);
}

std::string ffmpegProgram() {
  const char* program = std::getenv("CORVINA_FFMPEG");
  return program && *program ? program : "ffmpeg";
}

// Runs argv and waits; the exit status, or -1 with errno text in error.
int runAndWait(const std::vector<std::string>& argv, std::string& error) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  runningChild = pid;
  if (stopRequested) kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("waiting for ffmpeg failed: ") + std::strerror(errno);
      runningChild = 0;
      return -1;
    }
  }
  runningChild = 0;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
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
  if (fs::equivalent(sourcePath, output, ec)) {
    result.error = "the output would replace the source: " + output.string();
    return result;
  }

  std::vector<std::string> argv = {ffmpegProgram(), "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                   "-i", sourcePath, "-map", "0:v:0", "-map", "0:a:0?"};
  for (const std::string& option : encoderOptions(profile)) argv.push_back(option);
  for (const char* tail : {"-f", "mp4"}) argv.push_back(tail);
  argv.push_back(partial.string());

  std::string error;
  const int status = runAndWait(argv, error);
  if (status != 0 || stopRequested || !fs::is_regular_file(partial, ec) || fs::file_size(partial, ec) == 0) {
    fs::remove(partial, ec);
    if (stopRequested)
      result.error = "conversion stopped";
    else if (status < 0)
      result.error = error;
    else
      result.error = "ffmpeg failed on " + sourcePath + " (exit status " + std::to_string(status) + ")";
    return result;
  }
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
