// Timing shell commands for the benchmarks that compare a program with a
// reference tool (cat, dd, ffmpeg) run the same way.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// Seconds a shell command takes; a failing command ends the benchmark.
inline double commandSeconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// The best of several runs of a shell command.
inline double bestCommandSeconds(const std::string& command, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) best = std::min(best, commandSeconds(command));
    return best;
}

}  // namespace bench
