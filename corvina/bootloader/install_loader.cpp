/*
 * Installs a boot loader in two steps. installBin checks the chosen image and copies it to
 * temp\loader.bin. installLoader then runs the partition tool from temp on that copy, with write
 * use of the disk, driving ProgressBar1 and the status line through the view. The list and menu
 * entry points ask for confirmation first, except for the custom item, whose file dialog is the
 * choice itself.
 */
#include "install_loader.h"

#include "bootloader/loader_files.h"
#include "bootloader/partition_dialogs.h"
#include "bootloader/partition_tool_run.h"
#include "bootloader/started_tool.h"
#include "bootloader/tool_outcome.h"
#include "bootloader/tool_waits.h"
#include "platform/app_folder.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/file_system.h"
#include "program/file_helpers.h"
#include "program/language.h"
#include "program/message_box.h"

namespace corvina::bootloader {
namespace {

bool confirmInstall(const std::string& name) {
  auto answer = platform::dialogs().messageBox("This will install " + name + ". Would you like to contunue?",
                                               platform::MsgButtons::YesNo, platform::MsgIcon::None, "Contunue?");
  return answer == platform::MsgAnswer::Yes;
}

}  // namespace

void installBin(const std::string& path, BootloaderView& view) {
  if (!FileExists(path)) {
    MsgBox("The loader image " + path + " does not exist. Nothing was installed.", platform::MsgButtons::OK,
           platform::MsgIcon::Exclamation);
    return;
  }
  // A copy that fails must not leave the tool to install the loader.bin of
  // an earlier installation.
  std::string workingCopy = platform::applicationFolder() + "\\temp\\loader.bin";
  try {
    platform::copyFile(path, workingCopy, true);
  } catch (const platform::FileSystemError& e) {
    MsgBox("The loader image " + path + " could not be copied to " + workingCopy + " (" + e.what() +
               "). Nothing was installed.",
           platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
    return;
  }
  // The status line changes to Loading only when installLoader reports no failure.
  if (installLoader(view)) view.setStatusLine(GetLangText("405") + ": Loading ...");
}

bool installLoader(BootloaderView& view) {
  std::string temp = platform::applicationFolder() + "\\temp";
  ProgressView& bar = view.progressBar1();
  PartitionToolCall call{temp + "\\ipodpatcher.exe", "", " -ab loader.bin", temp, platform::DiskUse::Write, &bar};
  // The callback runs once the tool has started: it shows its status, lets the window repaint,
  // advances the bar, then waits for the tool's end, bounded by kToolLimitMilliseconds.
  ToolRun run = runPartitionTool(call, view, [&](const StartedTool& tool) {
    view.setStatus(GetLangText("432"));
    platform::DoEvents();
    countedProgress(bar);
    // "idle" only once the tool has finished writing the partition.
    waitForToolEnd(tool, kToolLimitMilliseconds);
  });
  // Status 406 is set whether the run succeeded or not; toldToolFailure reports a failure, so its
  // negation is the result.
  view.setStatus(GetLangText("406"));
  return !toldToolFailure("Install Loader", call.program, run, bar);
}
void installSelectedLoader(const std::string& itemText, BootloaderView& view) {
  if (itemText.empty()) return;
  // Custom skips confirmation; cancelling the file dialog installs nothing.
  if (itemText == kCustomItem) {
    std::optional<std::string> chosen = platform::dialogs().openFile(binFileDialog("Select File To Open"));
    if (chosen) installBin(*chosen, view);
    return;
  }
  if (confirmInstall(itemText)) installBin(loaderFilePath(itemText), view);
}

void installMenuLoader(const std::string& caption, BootloaderView& view) {
  if (confirmInstall(caption)) installBin(loaderFilePath(caption), view);
}

}  // namespace corvina::bootloader
