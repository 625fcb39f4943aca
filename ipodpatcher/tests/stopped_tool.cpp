#include "stopped_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

StoppedTool::StoppedTool(const DiskFolder& folder, const std::vector<std::string>& args, int step) {
    Environment variables = folder.environment;
    variables.emplace_back("XDG_DATA_HOME", folder.file("data"));
    variables.emplace_back("IPODPATCHER_TEST_FAULT", "stop:" + std::to_string(step));
    const std::string program = IPODPATCHER_PATH;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.dir.path().c_str()) != 0) _exit(127);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, WUNTRACED);
    if (WIFSTOPPED(wstatus)) {
        pid_ = pid;
    } else {
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
}

StoppedTool::~StoppedTool() { kill(); }

void StoppedTool::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int wstatus = 0;
    waitpid(pid_, &wstatus, 0);
    pid_ = -1;
}
