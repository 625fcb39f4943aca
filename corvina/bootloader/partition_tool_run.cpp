#include "partition_tool_run.h"

#include <unistd.h>

#include <optional>
#include <vector>

#include "bootloader/ipod_disk.h"
#include "program/message_box.h"

namespace corvina::bootloader {
namespace {

bool endedWith(const StartedTool& tool, int status) { return !tool.running() && tool.exitStatus() == status; }

// The tool refuses to write while an earlier write of it was interrupted:
// the partition may hold half of that write. Undoing it puts back the
// partition from the backup the tool saved just before.
bool userWantsInterruptedWriteUndone() {
  return MsgBox("An earlier write to the iPod's firmware partition was interrupted, so the partition may be "
                "damaged. Corvina can put the partition back as it was before that write, from the backup "
                "saved then, and go on.\n\nPut back the firmware partition now?",
                platform::MsgButtons::YesNo, platform::MsgIcon::Question) == platform::MsgAnswer::Yes;
}

}  // namespace

ToolRun runPartitionTool(const PartitionToolCall& call, BootloaderView& view,
                         const std::function<void(const StartedTool&)>& wait) {
  std::string diskArguments = call.diskArguments;
  std::vector<int> inherited;
  auto runTool = [&](const std::string& operation) {
    StartedTool tool = startTool(call.program, diskArguments + operation, call.folder, view.owner(), inherited);
    wait(tool);
    return tool;
  };
  StartedTool tool = runTool(call.operation);

  if (endedWith(tool, kToolPermissionDenied)) {
    std::optional<IpodDisk> disk = ipodDisk();
    if (!disk) return {tool, "the iPod's disk is not known"};
    platform::DiskGrant grant = platform::openDiskForUser(disk->devicePath, call.use);
    if (grant.descriptor < 0) return {tool, grant.refusal};
    diskArguments = descriptorDiskArguments(grant.descriptor, *disk);
    inherited = {grant.descriptor};
    tool = runTool(call.operation);
  }

  if (endedWith(tool, kToolRecoverFirst)) {
    // A full bar beside the question would read as a write that was done.
    if (call.bar) call.bar->setValue(0);
    if (userWantsInterruptedWriteUndone()) {
      StartedTool recovery = runTool(" --recover");
      // A recovery that failed is told in place of the refused operation.
      tool = endedWith(recovery, kToolDone) ? runTool(call.operation) : recovery;
    }
  }
  // Each run held its own copy of the descriptor.
  for (int descriptor : inherited) close(descriptor);
  return {tool, ""};
}

}  // namespace corvina::bootloader
