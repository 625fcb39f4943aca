/*
 * Starts the partition tool with a stop:N fault and the test folder's data directory, then waits
 * until it either stops itself or exits. A stopped process keeps its pid so that kill(), which the
 * destructor also calls, can end it with SIGKILL and reap it; otherwise the exit status is kept.
 */
#include "stopped_tool.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

StoppedTool::StoppedTool(const DiskFolder& folder, const std::vector<std::string>& args, int step) {
    Environment variables = folder.environment;
    variables.emplace_back("XDG_DATA_HOME", folder.file("data"));
    variables.emplace_back("IPODPATCHER_TEST_FAULT", "stop:" + std::to_string(step));
    const pid_t pid =
        startProgram(IPODPATCHER_PATH, args, folder.dir.path(), "/dev/null", "/dev/null", variables);
    int wstatus = 0;
    waitpid(pid, &wstatus, WUNTRACED);
    if (WIFSTOPPED(wstatus)) {
        pid_ = pid;
    } else {
        // -1 when the tool ended by a signal.
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
}

StoppedTool::~StoppedTool() { kill(); }

void StoppedTool::kill() {
    // Makes a second kill, or one on a tool that never stopped, do nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int wstatus = 0;
    waitpid(pid_, &wstatus, 0);
    pid_ = -1;
}
