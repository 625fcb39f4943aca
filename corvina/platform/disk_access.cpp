/*
 * Keeps a single installed disk opener in a function-static slot; openDiskForUser forwards to it,
 * or refuses with a message when none is set.
 */
#include "disk_access.h"

namespace corvina::platform {
namespace {

DiskOpener& opener() {
  static DiskOpener installed;
  return installed;
}

}  // namespace

void setDiskOpener(DiskOpener installed) { opener() = std::move(installed); }

DiskGrant openDiskForUser(const std::string& devicePath, DiskUse use) {
  if (!opener()) return DiskGrant{-1, "no desktop disk service is available"};
  return opener()(devicePath, use);
}

}  // namespace corvina::platform
