// A refusal or failure of the partition tool: its text is the one line the
// tool prints on standard error, its status the tool's exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace ipodpatcher {

// The exit statuses callers tell apart.
enum ExitStatus {
    kDone = 0,
    kFailed = 1,             // refused or failed; also a failed write that was restored
    kBadUsage = 2,           // an unknown argument, a missing value ...
    kPermissionDenied = 3,   // the disk cannot be opened for lack of permission
    kBusy = 4,               // another program holds the disk's lock
    kRecoveryPending = 5,    // an interrupted write waits for --recover
};

struct Failure : std::runtime_error {
    explicit Failure(const std::string& text, ExitStatus status = kFailed)
        : std::runtime_error(text), status(status) {}
    ExitStatus status;
};

// The system's description of the current error number.
std::string systemError();

}  // namespace ipodpatcher
