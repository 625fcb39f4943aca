// The waits of the boot-loader workflows. They let window messages run, so
// the window stays responsive, and none of them spins a processor core while
// it waits on a tool: each pass waits for events with a short timeout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bootloader/bootloader_view.h"
#include "bootloader/started_tool.h"

namespace corvina::bootloader {

// The counted loop of the loader installation and the partition write:
// shows the bar with value 0 and maximum 50000, then sets it to 0, 1, ...
// 50000, letting window messages run at each count.
void countedProgress(ProgressView& bar);

// Lets window messages run for about the given time.
void waitResponsive(int milliseconds);

// Waits, letting window messages run, until the tool has ended or the limit
// has passed. Returns false when the tool was still running at the limit.
bool waitForToolEnd(const StartedTool& tool, int limitMilliseconds);

// Size of a file on a Windows path; 0 when it is missing.
int64_t sizeOrZero(const std::string& windowsPath);

// The poll of a partition read that a tool writes into `file`: the bar shows
// the file's size at each pass. It ends when `reached` holds for the size,
// or when the tool has ended and the size has not changed for
// `settleMilliseconds` (a partition smaller than the sizes the workflows
// expect, or a tool that failed). Returns the last size seen.
int64_t waitForPartitionRead(const std::string& file, const std::function<bool(int64_t)>& reached,
                             ProgressView& bar, const StartedTool& tool);

constexpr int kPollMilliseconds = 20;
constexpr int kSettleMilliseconds = 1000;
// A tool that still runs after this long is no longer waited for.
constexpr int kToolLimitMilliseconds = 10 * 60 * 1000;

}  // namespace corvina::bootloader
