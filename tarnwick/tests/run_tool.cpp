/*
 * Runs test programs in a child process with chosen working folder, environment and redirected
 * output, and gives each test a temporary folder. `runProgram` starts the child via
 * `startProgram`, waits, then reads back and deletes the two capture files.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // `mkdtemp` replaces the XXXXXX in the buffer in place; failing to create the folder aborts
    // the test run.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The `error_code` overload keeps the destructor from throwing.
    fs::remove_all(path_, ignored);
}

pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
                   const fs::path& outPath, const fs::path& errPath, const Environment& set,
                   const std::vector<std::string>& unset) {
    const pid_t pid = fork();
    if (pid == 0) {
        // A failed `chdir` or `exec` exits with 127, which `runProgram` reports as status 127.
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // Unsetting comes first, so a name in both lists ends up set.
        for (const std::string& name : unset) unsetenv(name.c_str());
        for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& folder, const Environment& set, const std::vector<std::string>& unset) {
    // The capture files sit in the run folder itself and are removed after reading.
    const fs::path outPath = folder / ".stdout";
    const fs::path errPath = folder / ".stderr";
    const pid_t pid = startProgram(program, args, folder, outPath, errPath, set, unset);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ToolRun run;
    // A child ended by a signal reports status -1.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}
