#include "partition_tool_run.h"

#include <unistd.h>

#include <optional>

#include "bootloader/ipod_disk.h"

namespace corvina::bootloader {

ToolRun runPartitionTool(const PartitionToolCall& call, BootloaderView& view,
                         const std::function<void(const StartedTool&)>& wait) {
  StartedTool tool = startTool(call.program, call.diskArguments + call.operation, call.folder, view.owner());
  wait(tool);
  if (tool.running() || tool.exitStatus() != kToolPermissionDenied) return {tool, ""};

  std::optional<IpodDisk> disk = ipodDisk();
  if (!disk) return {tool, "the iPod's disk is not known"};
  platform::DiskGrant grant = platform::openDiskForUser(disk->devicePath, call.use);
  if (grant.descriptor < 0) return {tool, grant.refusal};
  StartedTool again = startTool(call.program, descriptorDiskArguments(grant.descriptor, *disk) + call.operation,
                                call.folder, view.owner(), {grant.descriptor});
  // The tool holds its own copy of the descriptor from here on.
  close(grant.descriptor);
  wait(again);
  return {again, ""};
}

}  // namespace corvina::bootloader
