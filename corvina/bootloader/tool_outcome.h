// Telling how a workflow's tool ended: a tool that could not start, that
// was still running when the workflow stopped waiting, or that failed is
// reported in a message box with the tool's own reason.
#pragma once

#include <string>

#include "bootloader/bootloader_view.h"
#include "bootloader/partition_tool_run.h"
#include "bootloader/started_tool.h"

namespace corvina::bootloader {

// Why the tool did not do its work; empty when it did (exit status 0).
std::string toolFailureText(const std::string& program, const StartedTool& tool);

// Puts the workflow's progress bar back to 0, then shows "<workflow> failed."
// with the reason, and for a disk the user may not open the ways to get
// access; false (nothing shown, the bar untouched) when the tool did its work.
bool toldToolFailure(const std::string& workflow, const std::string& program, const ToolRun& run,
                     ProgressView& bar);

// Where the package installs the udev rule that gives the user at the
// machine access to an attached iPod.
inline const char* const kIpodUdevRule = "/usr/lib/udev/rules.d/70-corvina-ipod.rules";

}  // namespace corvina::bootloader
