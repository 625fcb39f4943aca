#include "video/video_conversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/converter_output_naming.h"
#include "platform/file_system.h"
#include "platform/shell_execute.h"
#include "program/file_helpers.h"
#include "program/gshell.h"
#include "program/message_box.h"

namespace corvina::video {

namespace {

bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

std::string nameWithoutFolder(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A host file's device and inode: a file renamed into place has another
// identity than the one it replaced.
std::optional<std::pair<uint64_t, uint64_t>> fileIdentity(const std::string& hostPath) {
  struct stat st {};
  if (hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return std::pair<uint64_t, uint64_t>(st.st_dev, st.st_ino);
}

long long hostFileSize(const std::string& hostPath) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(hostPath, ec);
  return ec ? -1 : static_cast<long long>(size);
}

// The last line with text of a host file, read from its last 4 KiB.
std::string lastLineOf(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  in.seekg(std::max<std::streamoff>(0, size - 4096));
  std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = tail.find_last_not_of(" \r\n\t");
  if (end == std::string::npos) return {};
  const size_t newline = tail.find_last_of("\r\n", end);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  return tail.substr(start, end + 1 - start);
}

// Removes a folder with everything in it, read-only files included.
void removeFolderTree(const std::string& windowsFolder) {
  const std::string host = platform::resolveHostPath(windowsFolder);
  if (host.empty() || host == "/") return;
  std::error_code ec;
  std::filesystem::remove_all(host, ec);
}

}  // namespace

void VideoConversion::Combo1_Click(const std::string& chosen) {
  if (sameTextIgnoringCase(chosen, "MP4"))
    convPreset = 0;
  else if (sameTextIgnoringCase(chosen, "iPod"))
    convPreset = 3;
  else if (sameTextIgnoringCase(chosen, "PSP"))
    convPreset = 2;
  MsgBox(chosen);
}

void VideoConversion::Command12_Click(const void*) {
  platform::FileDialogRequest request;
  request.title = "Select File To Convert";
  request.filter = "MPEG (*.mpg)|*.mpg|AVI (*.avi)|*.avi|All Files (*)|*";
  request.defaultExt = ".avi";
  request.flags = 260;
  auto chosen = platform::dialogs().openFile(request);
  if (!chosen) return;  // cancelled: nothing changes
  controls_.setSourceText(GetShortPath(*chosen));
  sourceTitle = nameWithoutFolder(*chosen);
}

void VideoConversion::Command13_Click(const void* owner) {
  const std::string folder = BrowseForFolder("Browse Music Export Folder", owner);
  // A cancelled chooser keeps the folder chosen before.
  if (folder.empty()) return;
  std::string shortFolder = GetShortPath(folder);
  if (shortFolder.empty()) shortFolder = folder;
  if (shortFolder.back() != '\\') shortFolder += '\\';
  controls_.setDestinationText(shortFolder);
}

std::string VideoConversion::outputPath() const {
  return controls_.destinationText() + videoconverter::outputFileName(sourceTitle);
}

std::string VideoConversion::outputHostPath() const {
  const std::string folder = platform::resolveHostPath(controls_.destinationText());
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / videoconverter::outputFileName(sourceTitle)).string();
}

void VideoConversion::Command14_Click(const void* owner) {
  const std::string source = controls_.sourceText();
  // Nothing to convert or nowhere to put it: say so and start nothing.
  if (sourceTitle.size() < 3 || source.empty() || controls_.destinationText().empty()) {
    MsgBox("Choose a video file and a destination folder first.");
    return;
  }
  if (!platform::fileExists(source)) {
    MsgBox("The video file " + source + " does not exist.");
    return;
  }

  // An output from before is left alone unless the user agrees to have the
  // new conversion replace it.
  earlierOutput_ = fileIdentity(outputHostPath());
  if (earlierOutput_ &&
      MsgBox("The file " + outputPath() + " already exists. Replace it with the new conversion?",
             platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
    return;

  controls_.setControlsEnabled(false);
  try {
    // Always there on the system drive; a C: mapped elsewhere may lack it.
    for (const char* folder : {"C:\\WINDOWS", kTempFolder})
      if (!platform::folderExists(folder)) platform::createFolder(folder);
    platform::copyFile(platform::applicationFolder() + "\\converter.sfx", kArchiveCopy, true);
  } catch (const platform::FileSystemError& error) {
    finish(std::string("The converter could not be unpacked: ") + error.what());
    return;
  }
  GShell(platform::applicationFolder() + "\\plugins\\DecompressionFiles\\UnRAR.exe", platform::SW_SHOW,
         std::string(" x ") + kArchiveCopy + " /y -p" + kConverterPassword, kTempFolder, "open", owner);
  platform::waitForEvents(2000);

  platform::LaunchOptions converterLaunch;
  converterLaunch.errorOutputFile = platform::resolveHostPath(kConverterErrors);
  const bool started = GShell(std::string(kConverterFolder) + "WinAVIMp4cmd.exe", platform::SW_SHOW,
                              "-" + std::to_string(convPreset) + " -m -i" + controls_.sourceText() + " -o" +
                                  controls_.destinationText(),
                              kConverterFolder, "open", owner, converterLaunch);
  converterPid_ = started ? platform::lastShellLaunch().pid : 0;
  lastOutputSize = 100;
  controls_.showProgress(std::max(0LL, platform::fileLength(controls_.sourceText())));
  controls_.setStatus("Converting " + controls_.sourceText());
  if (!started) {
    finish("The converter could not be started: " + lastError().description);
    return;
  }
  controls_.setTimerEnabled(true);
}

void VideoConversion::fileSizeTimer_Timer() {
  const std::string output = outputHostPath();
  if (platform::programRunning(converterPid_)) {
    // The converter writes the partial file; its size moves the bar.
    const long long size = hostFileSize(videoconverter::partialFileName(output));
    if (size >= 0) {
      lastOutputSize = size;
      if (controls_.progressMaximum() > size) controls_.setProgressValue(size);
    }
    return;
  }
  // The converter has ended: it renamed a complete output into place, or
  // it failed and said why.
  const auto identity = fileIdentity(output);
  if (identity && identity != earlierOutput_)
    finish("Done");
  else
    finish("The conversion of " + controls_.sourceText() + " failed: " + failureReason());
}

std::string VideoConversion::failureReason() const {
  std::string line = lastLineOf(platform::resolveHostPath(kConverterErrors));
  const std::string prefix = "WinAVIMp4cmd: ";
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  return line.empty() ? "the converter ended without making an output." : line;
}

void VideoConversion::finish(const std::string& message) {
  // The timer stops first: the message box runs a nested loop in which a
  // running timer would tick again and report the end twice.
  controls_.setTimerEnabled(false);
  MsgBox(message);
  controls_.setControlsEnabled(true);
  controls_.hideProgress();
  controls_.setStatus("Idle");
  removeFolderTree(kConverterFolder);
}

}  // namespace corvina::video
