// The partition tool's command line: the usage text, the arguments and the
// exit status (0 done, 1 refused or failed, with one line on standard error).
#pragma once

namespace ipodpatcher {

extern const char kUsageText[];

int runCommandLine(int argc, char* argv[]);

}  // namespace ipodpatcher
