/*
 * Runs the three firmware partition workflows of the Bootloader page. Each asks for a file through
 * a .bin dialog and hands the partition tool in \temp to runPartitionTool, with a wait of its own
 * that drives a progress bar. A failure is then reported through toldToolFailure or
 * reportFailedRead. The Apple OS image also starts tarnwick on the partition read once the read
 * tool has ended, and finally deletes that read with KillBootpartition.
 */
#include "partition_images.h"

#include <optional>
#include <string>

#include "bootloader/kill_bootpartition.h"
#include "bootloader/partition_dialogs.h"
#include "bootloader/partition_tool_run.h"
#include "bootloader/started_tool.h"
#include "bootloader/tool_outcome.h"
#include "bootloader/tool_waits.h"
#include "platform/app_folder.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "program/app_state.h"
#include "program/file_helpers.h"
#include "program/language.h"
#include "program/message_box.h"

namespace corvina::bootloader {
namespace {

struct ChosenPath {
  std::string folder;  // ends in a backslash
  std::string name;
};

// The folder keeps its trailing backslash so a name can be appended directly. With no backslash
// the folder is empty, e.g. "x.bin" gives {"", "x.bin"}.
ChosenPath splitAtLastBackslash(const std::string& path) {
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A file name with blanks is quoted on the tool's command line: split at
// its blanks, the tool would write or read another file.
std::string argument(const std::string& name) {
  return name.find_first_of(" \t") == std::string::npos ? name : "\"" + name + "\"";
}

std::string tempFolder() { return platform::applicationFolder() + "\\temp"; }
std::string tempProgram(const std::string& name) { return tempFolder() + "\\" + name; }

void reportFailedRead(const std::string& file) {
  MsgBox("The iPod's firmware partition could not be read: the partition tool did not write " + file + ".",
         platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
}

}  // namespace

void makeAppleOsImage(BootloaderView& view) {
  // Without the iPod's disk the tool would be handed disk 0, on most
  // computers the system disk.
  if (app().ipodDiskNumber < 0) {
    MsgBox("The iPod's disk was not found, so its firmware partition cannot be read.", platform::MsgButtons::OK,
           platform::MsgIcon::Exclamation);
    return;
  }
  std::optional<std::string> chosen =
      platform::dialogs().saveFile(binFileDialog("Select a location to output", "Apple_OS.bin"));
  if (!chosen) {
    view.setStatusLine(GetLangText("405") + ": Idle");
    return;
  }
  ChosenPath out = splitAtLastBackslash(*chosen);
  // This number becomes the call's disk arguments, placed before the operation on the tool's
  // command line.
  std::string disk = std::to_string(app().ipodDiskNumber);
  std::string partitionRead = out.folder + "bootpartition.bin";
  // The partition read is written over and deleted at the end: a file of
  // that name in the folder (a backup keeps that name by default) is left
  // alone, and nothing runs.
  if (FileExists(partitionRead)) {
    MsgBox("The folder already holds bootpartition.bin, which making the image would overwrite and delete. "
           "Choose another folder, or move that file first.",
           platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
    view.setStatusLine(GetLangText("405") + ": Idle");
    return;
  }
  ProgressView& bar = view.progressBar2();

  bar.setValue(0);
  bar.setMax(4);
  bar.setVisible(true);
  view.setStatusLine("ipodpatcher " + disk + " -r bootpartition.bin");
  PartitionToolCall call{tempProgram("ipodpatcher2"), disk, " -r bootpartition.bin", out.folder,
                         platform::DiskUse::Read};
  // Inside the wait, the bar advances one step, and the status line already shows the extraction
  // command before the read tool has ended.
  ToolRun read = runPartitionTool(call, view, [&](const StartedTool& reader) {
    bar.setValue(bar.value() + 1);
    waitResponsive(1000);
    view.setStatusLine("tarnwick -o " + out.name + " -e 0 bootpartition.bin");
    // tarnwick reads the partition read only once it is complete: a file
    // still being written would give it a truncated firmware.
    waitForToolEnd(reader, kToolLimitMilliseconds);
  });
  // The read counts as failed when toolFailureText has text for the read tool or the read left no
  // bytes. In that case tarnwick is not started at all.
  bool readFailed = !toolFailureText(call.program, read.tool).empty() || sizeOrZero(partitionRead) == 0;
  std::string extractorProgram = tempProgram("tarnwick");
  StartedTool extractor;
  if (!readFailed)
    extractor = startTool(extractorProgram, "-o " + argument(out.name) + " -e 0 bootpartition.bin", out.folder,
                          view.owner());
  bar.setValue(bar.value() + 1);

  // From here the bar counts bytes up to kPartitionBarMax, and the wait stops once the read
  // reaches kPartitionReadSize.
  bar.setMax(kPartitionBarMax);
  waitForPartitionRead(partitionRead, [](int64_t size) { return size >= kPartitionReadSize; }, bar, read.tool);
  waitForToolEnd(extractor, kToolLimitMilliseconds);
  // The extractor's failure is checked only when it was started and no failure of the read tool
  // was already told.
  bool told = toldToolFailure("Make Apple OS Image", call.program, read, bar) ||
              (!readFailed && toldToolFailure("Make Apple OS Image", extractorProgram, ToolRun{extractor, ""}, bar));
  if (!told && readFailed) reportFailedRead(partitionRead);

  // On any failure the bar goes back to 0; otherwise it advances one more step.
  bar.setValue(readFailed || told ? 0 : bar.value() + 1);
  view.setStatusLine(GetLangText("405") + ": Idle");
  bar.setVisible(false);
  platform::DoEvents();
  KillBootpartition(out.folder + "\\bootpartition.bin");
  view.setStatusLine(GetLangText("405") + ": Idle");
}

void makeBackupOfIpod(BootloaderView& view) {
  std::optional<std::string> chosen =
      platform::dialogs().saveFile(binFileDialog("Select a location to output", "bootpartition.bin"));
  ProgressView& bar = view.progressBar2();
  if (!chosen) {
    bar.setVisible(false);
    view.setStatus(GetLangText("406"));
    return;
  }
  ChosenPath out = splitAtLastBackslash(*chosen);
  // There are no disk arguments, so the tool picks the disk itself, and the read goes straight
  // into the chosen file in its own folder.
  PartitionToolCall call{tempProgram("ipodpatcher.exe"), "", " -r " + argument(out.name), out.folder,
                         platform::DiskUse::Read};
  ToolRun run = runPartitionTool(call, view, [&](const StartedTool& reader) {
    view.setStatus(GetLangText("435"));
    platform::DoEvents();
    bar.setVisible(true);
    bar.setValue(0);
    bar.setMax(kPartitionBarMax);
    for (int i = 0; i <= 100000; ++i) platform::DoEvents();
    // The backup waits until the file is strictly larger than kPartitionReadSize, whereas the
    // image's read stops on reaching it.
    waitForPartitionRead(*chosen, [](int64_t size) { return size > kPartitionReadSize; }, bar, reader);
    // The backup is complete only when the tool has ended.
    waitForToolEnd(reader, kToolLimitMilliseconds);
  });
  bool told = toldToolFailure("Make Backup of Your iPod", call.program, run, bar);
  if (!told && sizeOrZero(*chosen) == 0) reportFailedRead(*chosen);
  bar.setVisible(false);
  view.setStatus(GetLangText("406"));
}

void writeBinToIpod(BootloaderView& view) {
  std::optional<std::string> chosen = platform::dialogs().openFile(binFileDialog(""));
  if (!chosen) return;
  // A short path has no blanks, so the write needs no quoting. The tool runs in \temp, not in the
  // file's folder.
  std::string shortPath = GetShortPath(*chosen);
  view.setStatus(GetLangText("432"));
  ProgressView& bar = view.progressBar1();
  PartitionToolCall call{tempProgram("ipodpatcher.exe"), "", " -w " + shortPath, tempFolder(),
                         platform::DiskUse::Write, &bar};
  ToolRun run = runPartitionTool(call, view, [&](const StartedTool& writer) {
    countedProgress(bar);
    waitForToolEnd(writer, kToolLimitMilliseconds);
  });
  view.setStatus(GetLangText("406"));
  toldToolFailure("Write .bin to iPod", call.program, run, bar);
}

}  // namespace corvina::bootloader
