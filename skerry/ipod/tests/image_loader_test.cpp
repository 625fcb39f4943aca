// Copying a database file's parts into a memory file behind the opening:
// readers get every byte they wait for, holes stay untouched, and a file
// that turns out shorter fails the waits past its end instead of handing
// out zeros.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "ipod_image_loader.h"
#include "test_support.h"

namespace {

const uint32_t MB = 1024 * 1024;

struct Copy {
  TempDir dir;
  std::vector<unsigned char> bytes;
  int file = -1, memory = -1;
  unsigned char *mapped = nullptr;
  uint32_t size;

  // A file of `length` bytes copied into a memory file of `size` bytes.
  Copy(uint32_t length, uint32_t size) : size(size) {
    for (uint32_t i = 0; i < length; i++) bytes.push_back((unsigned char)(i * 7 + i / 4093));
    write_file(dir / "db", bytes);
    file = open((dir / "db").c_str(), O_RDONLY);
    memory = memfd_create("test", 0);
    EXPECT_EQ(ftruncate(memory, size), 0);
    mapped = static_cast<unsigned char *>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, memory, 0));
  }
  ~Copy() {
    munmap(mapped, size);
    close(memory);
    close(file);
  }
};

class ImageLoader : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ipod_image_loader_thread_allowed = GetParam(); }
  void TearDown() override { ipod_image_loader_thread_allowed = 1; }
};
INSTANTIATE_TEST_SUITE_P(OnAThreadOrAtOnce, ImageLoader, ::testing::Values(1, 0));

TEST_P(ImageLoader, CopiesThePartsInOrderAndLeavesTheHoles) {
  Copy c(5 * MB, 5 * MB);
  const ipod_image_part parts[] = {{0, 2 * MB + 100}, {3 * MB, 5 * MB}};
  ipod_image_loader_struct *l = ipod_image_loader_start(c.file, c.memory, c.mapped, parts, 2);
  ASSERT_NE(l, nullptr);
  // Each wait returns with its bytes there, whatever the copy has reached.
  for (uint32_t end : {16u, MB + 1, 2 * MB + 100, 4 * MB, 5 * MB}) {
    ASSERT_EQ(ipod_image_loader_wait(l, end), 1) << end;
    uint32_t from = end > 3 * MB ? 3 * MB : 0;
    EXPECT_EQ(std::memcmp(c.mapped + from, c.bytes.data() + from, end - from), 0) << end;
  }
  EXPECT_EQ(ipod_image_loader_finish(l, 0), 0);
  for (uint32_t at : {2 * MB + 100, 3 * MB - 1}) EXPECT_EQ(c.mapped[at], 0) << at;
}

// The file was shortened after its size was taken: what it still has is
// read, every wait past its end fails, and so does the whole copy.
TEST_P(ImageLoader, AShorterFileFailsTheWaitsPastItsEnd) {
  Copy c(3 * MB, 5 * MB);
  const ipod_image_part parts[] = {{0, 5 * MB}};
  ipod_image_loader_struct *l = ipod_image_loader_start(c.file, c.memory, c.mapped, parts, 1);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(ipod_image_loader_wait(l, 2 * MB), 1);
  EXPECT_EQ(std::memcmp(c.mapped, c.bytes.data(), 2 * MB), 0);
  errno = 0;
  EXPECT_EQ(ipod_image_loader_wait(l, 4 * MB), 0);
  EXPECT_EQ(errno, EIO);
  errno = 0;
  EXPECT_EQ(ipod_image_loader_finish(l, 0), -1);
  EXPECT_EQ(errno, EIO);
}

// An opening given up (a damaged first track) stops the copy at its next
// step, or finds it done, and frees it.
TEST_P(ImageLoader, AnAbandonedCopyStopsAndIsFreed) {
  Copy c(16 * MB, 16 * MB);
  const ipod_image_part parts[] = {{0, 16 * MB}};
  ipod_image_loader_struct *l = ipod_image_loader_start(c.file, c.memory, c.mapped, parts, 1);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(ipod_image_loader_wait(l, 100), 1);
  errno = 0;
  int result = ipod_image_loader_finish(l, 1);
  EXPECT_TRUE(result == 0 || errno == ECANCELED) << result << " " << errno;
}

}  // namespace
