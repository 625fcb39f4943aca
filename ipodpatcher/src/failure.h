// A refusal or failure of the partition tool: its text is the one line the
// tool prints on standard error before it exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace ipodpatcher {

struct Failure : std::runtime_error {
    explicit Failure(const std::string& text) : std::runtime_error(text) {}
};

// The system's description of the current error number.
std::string systemError();

}  // namespace ipodpatcher
