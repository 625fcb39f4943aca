/*
 * Runs the tarnwick binary with `POSIXLY_CORRECT` either set to 1 or removed from its environment.
 */
#include "run_tool.h"

ToolRun runTarnwick(const std::vector<std::string>& args, const std::filesystem::path& folder,
                    bool posixlyCorrect) {
    if (posixlyCorrect) return runProgram(TARNWICK_PATH, args, folder, {{"POSIXLY_CORRECT", "1"}});
    return runProgram(TARNWICK_PATH, args, folder, {}, {"POSIXLY_CORRECT"});
}
