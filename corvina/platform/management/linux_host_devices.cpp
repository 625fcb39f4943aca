// The hardware classes other than the computer and its disks.
#include "linux_host.h"

namespace corvina::management {

std::vector<Instance> LinuxHost::devices(const std::string&) const { return {}; }

}  // namespace corvina::management
