// The real disk service for tests: polkitd and udisksd on a private bus,
// serving a loop device over a disk image. What is started is stopped, and
// the loop device detached, when the objects go, also when a test fails
// part-way.
#pragma once

#include <string>
#include <vector>

#include "private_bus.h"

namespace corvina::testing {

// Why the real service cannot run here (not root, or Debian's udisks2 or
// polkitd not installed); empty when it can.
std::string realDiskServiceMissing();

// A loop device over `image`, attached with losetup. udisksd serves only the
// block devices udev has set up; where udev does not run (containers,
// machines without systemd), the device's entry in udev's database is written
// here and removed again.
class LoopDisk {
 public:
  explicit LoopDisk(const std::string& image);
  ~LoopDisk();
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  // Empty when losetup failed.
  const std::string& path() const { return path_; }
  // The device's first `size` bytes, read through a descriptor of our own.
  std::string read(size_t size) const;

 private:
  std::string path_;
  std::vector<std::string> created_;  // in /run/udev, the innermost last
};

class RealDiskService {
 public:
  // Starts polkitd, then udisksd, on the bus at `busAddress`. Empty when both
  // answer there, else what went wrong. A folder of `polkitRules` replaces
  // the machine's own (polkitd then runs in a mount namespace of its own).
  std::string start(const std::string& busAddress, const std::string& polkitRules = "");

 private:
  BackgroundProgram polkit_, udisks_;
};

}  // namespace corvina::testing
