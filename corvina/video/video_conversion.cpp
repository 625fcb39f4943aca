#include "video/video_conversion.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/converter_output_naming.h"
#include "platform/file_system.h"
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

  const bool started = GShell(std::string(kConverterFolder) + "WinAVIMp4cmd.exe", platform::SW_SHOW,
                              "-" + std::to_string(convPreset) + " -m -i" + controls_.sourceText() + " -o" +
                                  controls_.destinationText(),
                              kConverterFolder, "open", owner);
  lastOutputSize = 100;
  ticksWithoutOutput_ = 0;
  partialSeen_ = false;
  controls_.showProgress(std::max(0LL, platform::fileLength(controls_.sourceText())));
  controls_.setStatus("Converting " + controls_.sourceText());
  if (!started) {
    finish("The converter could not be started: " + lastError().description);
    return;
  }
  controls_.setTimerEnabled(true);
}

void VideoConversion::fileSizeTimer_Timer() {
  const std::string output = outputPath();
  if (!platform::fileExists(output)) {
    // The converter writes a partial file first; it moves the bar, and its
    // disappearance without an output means the converter gave up.
    const long long partialSize = platform::fileLength(videoconverter::partialFileName(output));
    if (partialSize >= 0) {
      partialSeen_ = true;
      ticksWithoutOutput_ = 0;
      if (controls_.progressMaximum() > partialSize) controls_.setProgressValue(partialSize);
    } else if (partialSeen_ || ++ticksWithoutOutput_ >= kTicksWithoutOutput) {
      finish("The conversion of " + controls_.sourceText() + " failed: no output was made.");
    }
    return;
  }
  const long long size = platform::fileLength(output);
  if (size == lastOutputSize) {
    finish("Done");
    return;
  }
  lastOutputSize = static_cast<int32_t>(std::min<long long>(size, INT32_MAX));
  if (controls_.progressMaximum() > size) controls_.setProgressValue(size);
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
