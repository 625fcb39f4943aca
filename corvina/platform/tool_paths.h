// Paths as the outside tools of this project receive them. Corvina starts
// them with its drive map in CORVINA_DRIVES (see shell_execute.h), so a tool
// finds a Windows path on the same host file as Corvina does. Link the static
// library corvina_paths (no Qt) into a tool; never into a program that also
// links corvina_core, which holds the same code.
#pragma once

#include <string>

namespace corvina::platform {

// The host path of a tool's path argument:
// - a Windows path with a drive letter ("E:\temp\loader.bin") through the
//   drive map from the environment, names matched as Windows matches them
//   (case, short aliases, ".." stops at the drive's root); empty when the
//   drive is not mapped or a name is not allowed;
// - an absolute host path ("/dev/sdb") as it is;
// - any other path relative to the current folder, with '\' or '/' between
//   names matched the same way.
std::string toolHostPath(const std::string& argument);

}  // namespace corvina::platform
