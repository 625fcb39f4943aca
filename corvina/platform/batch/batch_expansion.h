// Expansion of a command line before it runs: %0-%9 and %~0-%~9 (the
// argument without its quotes), %* (all arguments), %% (one %) and %NAME%
// (a variable); a for loop's %%i in its body.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace corvina::batch {

// `arguments` holds %0 (the batch file) and its arguments; `variable` gives
// a variable's value (empty when it is not set). An unmatched % disappears.
std::string expandLine(const std::string& line, const std::vector<std::string>& arguments,
                       const std::function<std::string(const std::string&)>& variable);

// The loop body with every `variableName` ("%i") replaced by the token.
std::string substituteLoopVariable(const std::string& body, const std::string& variableName,
                                   const std::string& token);

}  // namespace corvina::batch
