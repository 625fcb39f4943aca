// Faults that the tests ask for through the environment variable
// IPODPATCHER_TEST_FAULT, as KIND:N, each happening once in a run:
//   write-error:N   the write that passes N bytes of this run writes up to N
//                   and then fails with an I/O error
//   disk-full:N     the same, failing as a full disk does
//   lost-write:N    that write reports success but does not reach the disk
//   read-error:N    the partition read that passes N bytes fails
//   stop:N          the process stops itself (SIGSTOP) at its N-th step of a
//                   write, so that a test can kill it exactly there
// Unset, nothing changes. Only the firmware partition's guard and the steps
// of a write call these.
#pragma once

#include <cstddef>

namespace ipodpatcher::fault_hook {

enum class WriteFault { None, Error, DiskFull, Lost };

struct WriteOutcome {
    WriteFault fault = WriteFault::None;
    size_t bytesBefore = 0;   // of the write, written before it fails
};

// Decides the fate of a write of `length` bytes.
WriteOutcome beforeWrite(size_t length);
// Whether a read of `length` bytes fails.
bool readFails(size_t length);
// One step of a write (stop:N counts these).
void step();

}  // namespace ipodpatcher::fault_hook
