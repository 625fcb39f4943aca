#include "disk_locator.h"

#include "failure.h"

namespace ipodpatcher {

std::string hostPath(const std::string& argument) { return argument; }

std::string diskOfNumber(int number) {
    throw Failure("disk numbers are not known yet (" + std::to_string(number) + "); use --disk");
}

std::string firstIpodDisk() { throw Failure("no iPod found; name its disk with --disk"); }

}  // namespace ipodpatcher
