/*
 * Injects the faults requested in IPODPATCHER_TEST_FAULT by counting the bytes written, the bytes
 * read and the write steps taken in this process. A single Plan, parsed on first use, holds the
 * kind, the threshold and the counters. Its spent flag is shared by writes and reads, so at most
 * one injected write or read fault happens per run.
 */
#include "fault_hook.h"

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace ipodpatcher::fault_hook {

namespace {

struct Plan {
    std::string kind;
    uint64_t limit = 0;
    bool spent = false;
    uint64_t written = 0;
    uint64_t read = 0;
    uint64_t steps = 0;
};

Plan& plan() {
    // A value without a colon leaves the kind empty, which no hook matches. A count that is not a
    // number parses as 0.
    static Plan plan = [] {
        Plan p;
        const char* text = std::getenv("IPODPATCHER_TEST_FAULT");
        if (!text) return p;
        const std::string request = text;
        const auto colon = request.find(':');
        if (colon == std::string::npos) return p;
        p.kind = request.substr(0, colon);
        p.limit = std::strtoull(request.c_str() + colon + 1, nullptr, 10);
        return p;
    }();
    return plan;
}

}  // namespace

WriteOutcome beforeWrite(size_t length) {
    Plan& p = plan();
    const uint64_t before = p.written;
    // Bytes are counted even when the kind is not a write fault.
    p.written += length;
    if (p.spent || p.written <= p.limit) return {};
    WriteFault fault = p.kind == "write-error" ? WriteFault::Error
                       : p.kind == "disk-full" ? WriteFault::DiskFull
                       : p.kind == "lost-write" ? WriteFault::Lost
                                                : WriteFault::None;
    if (fault == WriteFault::None) return {};
    p.spent = true;
    // Example: with limit 1000 and 600 bytes already written, a write of 600 brings the total to
    // 1200, so the fault fires and 400 bytes are let through.
    return {fault, size_t(p.limit > before ? p.limit - before : 0)};
}

bool readFails(size_t length) {
    Plan& p = plan();
    p.read += length;
    if (p.spent || p.kind != "read-error" || p.read <= p.limit) return false;
    p.spent = true;
    return true;
}

void step() {
    Plan& p = plan();
    // The steps are counted only for stop and the first step counts as 1, so stop:0 never fires.
    if (p.kind == "stop" && ++p.steps == p.limit) ::raise(SIGSTOP);
}

}  // namespace ipodpatcher::fault_hook
