// The firmware tool's extraction of an image from an untrusted firmware
// file (the first byte picks the image number).
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "firmware_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  int number = data[0] % 8;
  FILE *firmware = fmemopen(const_cast<uint8_t *>(data + 1), size - 1 ? size - 1 : 1, "rb");
  static FILE *output = std::fopen("/dev/null", "wb");
  if (firmware && output) tarnwick::extractImage(firmware, number, output);
  if (firmware) std::fclose(firmware);
  return 0;
}
