// The partition tool run up to one step of a write (IPODPATCHER_TEST_FAULT
// stop:N), where it stops itself; the test then kills it there with SIGKILL,
// as a crash or a pulled plug would end it, or lets it hold the disk.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "test_disk.h"

class StoppedTool {
public:
    StoppedTool(const DiskFolder& folder, const std::vector<std::string>& args, int step);
    ~StoppedTool();
    StoppedTool(const StoppedTool&) = delete;
    StoppedTool& operator=(const StoppedTool&) = delete;

    // Whether it stopped at the step (false: it ended before it).
    bool stopped() const { return pid_ > 0; }
    int exitStatus() const { return status_; }
    void kill();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};
