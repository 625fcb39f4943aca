// One run of the partition tool for a workflow, with the way around a disk
// the user may not open: when the tool says permission denied, the desktop's
// disk service is asked for the iPod's disk and the tool runs once more on
// the descriptor it gives.
#pragma once

#include <functional>
#include <string>

#include "bootloader/bootloader_view.h"
#include "bootloader/started_tool.h"
#include "platform/disk_access.h"

namespace corvina::bootloader {

// The partition tool's exit statuses.
constexpr int kToolDone = 0;
constexpr int kToolFailed = 1;
constexpr int kToolBadUsage = 2;
constexpr int kToolPermissionDenied = 3;
constexpr int kToolBusy = 4;
constexpr int kToolRecoverFirst = 5;

struct PartitionToolCall {
  std::string program;        // Windows path of the tool in \temp
  std::string diskArguments;  // the disk number, or empty for the tool's own choice
  std::string operation;      // " -ab loader.bin", " -r FILE", ...
  std::string folder;         // working folder
  platform::DiskUse use;      // what the operation does to the disk
  ProgressView* bar = nullptr;  // the workflow's progress bar, for a write
};

struct ToolRun {
  StartedTool tool;           // the last run
  std::string accessRefusal;  // why the desktop did not give the disk, when asked in vain
};

// Starts the tool, lets `wait` (the workflow's own wait) run until it ended,
// and runs it again on a descriptor of the iPod's disk when it was denied
// permission and the desktop opens the disk for the user. When the tool
// refuses because an earlier write was interrupted, the user is asked to
// have that write undone; the tool then recovers the partition and runs
// the operation once more.
ToolRun runPartitionTool(const PartitionToolCall& call, BootloaderView& view,
                         const std::function<void(const StartedTool&)>& wait);

}  // namespace corvina::bootloader
