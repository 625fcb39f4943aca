// make-sample-loaders FOLDER
// Writes the four loader images the program knows by name (loader1.bin,
// loader2.3.bin, loader2.4.bin, loader2.5.bin) into FOLDER. They are
// stand-ins for demos and tests, not boot loaders: 4096 bytes each, an ARM
// branch to itself first (a device that is given one stops at once instead of
// running what follows), a line of text saying what the file is, and filler
// bytes that differ from one image to the next.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kImageSize = 4096;
constexpr size_t kTextEnd = 256;

std::vector<unsigned char> sampleLoader(const std::string& name, uint32_t seed) {
  std::vector<unsigned char> bytes(kImageSize, 0);
  const uint32_t branchToSelf = 0xEAFFFFFE;
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(branchToSelf >> (8 * i));
  std::string text = "Corvina sample loader image " + name + ": a stand-in for demos and tests, not a boot loader.\n";
  std::memcpy(bytes.data() + 4, text.data(), std::min(text.size(), kTextEnd - 4));
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = kTextEnd; i < kImageSize; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<unsigned char>(x);
  }
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample-loaders FOLDER\n");
    return 2;
  }
  const char* names[] = {"loader1.bin", "loader2.3.bin", "loader2.4.bin", "loader2.5.bin"};
  uint32_t seed = 11;
  for (const char* name : names) {
    std::string path = std::string(argv[1]) + "/" + name;
    std::vector<unsigned char> bytes = sampleLoader(name, seed++);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "make-sample-loaders: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
