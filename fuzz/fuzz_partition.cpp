// The partition tool's reading of an untrusted disk: the partition table,
// the sector size (probed as for an image file), the firmware header and
// directory, and the loader build over the partition's images.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "disk.h"
#include "failure.h"
#include "firmware_location.h"
#include "firmware_partition.h"
#include "loader_build.h"

namespace {

// A raw loader image, made once.
const std::string& loaderPath() {
  static const std::string path = [] {
    std::string name = "/tmp/fuzz-partition-loader-" + std::to_string(getpid());
    if (FILE* file = std::fopen(name.c_str(), "wb")) {
      for (int i = 0; i < 0x3000; ++i) std::fputc((i * 7) & 0xFF, file);
      std::fclose(file);
    }
    return name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("disk", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size == 0 || write(fd, data, size) == ssize_t(size)) {
    try {
      ipodpatcher::Disk disk("/dev/fd/" + std::to_string(fd), "disk", ipodpatcher::Disk::Access::ReadOnly);
      const auto location = ipodpatcher::locateFirmware(disk, std::nullopt, "--sector-size");
      const ipodpatcher::FirmwarePartition partition(disk, location.range);
      ipodpatcher::buildWithLoader(partition, location.header, loaderPath(), "loader");
    } catch (const ipodpatcher::Failure&) {
    }
  }
  close(fd);
  return 0;
}
