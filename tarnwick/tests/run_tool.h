// Runs a command-line tool of this project as its own process in a folder
// and captures what it prints; a temporary folder for the tool's files. The
// firmware tool's and the partition tool's tests share these.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `args` in `folder`, its standard output and error
// going to the files named, with the variables of `unset` removed from its
// environment and those of `set` set; returns its process id (-1 when fork
// fails) without waiting.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, const std::filesystem::path& outPath,
                   const std::filesystem::path& errPath, const Environment& set = {},
                   const std::vector<std::string>& unset = {});

// Runs `program` with `args` in `folder`, with the variables of `unset`
// removed from its environment and those of `set` set.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, const Environment& set = {},
                   const std::vector<std::string>& unset = {});

// Runs tarnwick with `args` in `folder`. `posixlyCorrect` sets the
// environment variable that stops option reading at the first non-option.
ToolRun runTarnwick(const std::vector<std::string>& args, const std::filesystem::path& folder,
                    bool posixlyCorrect = false);

// A fresh temporary folder, removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "tarnwick-test");
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
