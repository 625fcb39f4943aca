#include "ipod_image.h"
#include "ipod_error.h"
#include "ipod_memory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Data sets smaller than this are read with the rest: leaving them in the
// file would save little and keep the file open.
const uint32_t smallest_left_unread = 64 * 1024;
const uint32_t most_left_unread = 16;

uint32_t le32(const unsigned char *b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

bool read_at(int fd, unsigned char *to, uint32_t length, uint32_t offset) {
  while (length > 0) {
    ssize_t n = pread(fd, to, length, (off_t)offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    to += n;
    length -= (uint32_t)n;
    offset += (uint32_t)n;
  }
  return true;
}

}  // namespace

struct ipod_image_unread_struct {
  int fd;
  struct stat opened;  // the file as it was read: its size and last change
  uint32_t count;
  struct {
    uint32_t offset, length;
  } ranges[most_left_unread];  // ascending, not overlapping
};

namespace {

bool known_data_set(uint32_t type) { return type >= 1 && type <= 3; }

// The bodies of the large data sets of types the library keeps as they are,
// found from the headers of the database and its data sets alone; only
// their first 16 bytes (tag, sizes, type) are read with the rest.
void find_unread_ranges(int fd, uint32_t size, ipod_image_unread_struct *unread) {
  unsigned char b[16];
  if (size < 12 || !read_at(fd, b, 12, 0) || std::memcmp(b, "mhbd", 4) != 0) return;
  uint32_t at = le32(b + 4), end = le32(b + 8);
  if (at < 12 || end > size) return;
  while (end >= 16 && at <= end - 16 && unread->count < most_left_unread) {
    if (!read_at(fd, b, 16, at) || std::memcmp(b, "mhsd", 4) != 0) return;
    uint32_t total = le32(b + 8);
    if (total < 16 || total > end - at) return;
    if (!known_data_set(le32(b + 12)) && total >= smallest_left_unread)
      unread->ranges[unread->count++] = {at + 16, total - 16};
    at += total;
  }
}

// Reads the file into the block but for the ranges left unread.
bool read_all_but_unread(int fd, unsigned char *block, uint32_t size, const ipod_image_unread_struct &unread) {
  uint32_t at = 0;
  for (uint32_t i = 0; i <= unread.count; i++) {
    uint32_t to = i < unread.count ? unread.ranges[i].offset : size;
    if (!read_at(fd, block + at, to - at, at)) return false;
    if (i < unread.count) at = unread.ranges[i].offset + unread.ranges[i].length;
  }
  return true;
}

// Hands the bytes [offset, offset + length) to `take` piece by piece, those
// left unread from the file (through a block of its own).
bool for_each_piece(ipod_image_t image, uint32_t offset, uint32_t length,
                    const std::function<bool(const unsigned char *, uint32_t)> &take) {
  uint32_t end = offset + length;
  const ipod_image_unread_struct *unread = image->unread;
  unsigned char *buffer = nullptr;
  const uint32_t buffer_size = 256 * 1024;
  bool ok = true;
  for (uint32_t i = 0; ok && offset < end; i++) {
    bool beyond = !unread || i >= unread->count;
    uint32_t from = beyond ? end : unread->ranges[i].offset, to = beyond ? end : from + unread->ranges[i].length;
    if (to <= offset) continue;
    if (from > offset) {
      uint32_t n = (from < end ? from : end) - offset;
      ok = take(image->data + offset, n);
      offset += n;
    }
    if (!ok || offset >= end || beyond) continue;
    if (!buffer) {
      struct stat now;
      // The file may have been changed by another program since it was
      // read: its unread parts would then not fit what was read.
      if (fstat(unread->fd, &now) != 0 || now.st_size != unread->opened.st_size ||
          now.st_mtim.tv_sec != unread->opened.st_mtim.tv_sec ||
          now.st_mtim.tv_nsec != unread->opened.st_mtim.tv_nsec) {
        ipod_error("ipod_image: the database file changed since it was read; its kept data sets cannot be written\n");
        return false;
      }
      buffer = static_cast<unsigned char *>(ipod_memory_alloc(buffer_size));
      if (!buffer) {
        ipod_error("ipod_image: Cannot allocate a block to read the database file\n");
        return false;
      }
    }
    uint32_t stop = to < end ? to : end;
    while (ok && offset < stop) {
      uint32_t n = stop - offset < buffer_size ? stop - offset : buffer_size;
      ok = read_at(unread->fd, buffer, n, offset);
      if (!ok) ipod_error("ipod_image: Can't read the database file (%s)\n", std::strerror(errno));
      ok = ok && take(buffer, n);
      offset += n;
    }
  }
  ipod_memory_free(buffer);
  return ok;
}

}  // namespace

ipod_image_t ipod_image_open(const char *path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
    if (errno == 0 || S_ISREG(st.st_mode) == 0) errno = EINVAL;
    close(fd);
    return nullptr;
  }
  uint32_t size = (uint32_t)st.st_size;
  auto *image = static_cast<ipod_image_t>(ipod_memory_alloc(sizeof(ipod_image_struct)));
  auto *unread = static_cast<ipod_image_unread_struct *>(ipod_memory_alloc(sizeof(ipod_image_unread_struct)));
  // The place of the parts left unread is never touched, so it takes no
  // memory. Never taken for a missing file, which would start an empty
  // database.
  auto *block = static_cast<unsigned char *>(ipod_memory_alloc(size ? size : 1));
  bool ok = image && unread && block;
  if (!ok) errno = ENOMEM;
  if (ok) {
    *unread = ipod_image_unread_struct{fd, st, 0, {}};
    find_unread_ranges(fd, size, unread);
    ok = read_all_but_unread(fd, block, size, *unread);
  }
  if (!ok) {
    int saved = errno;
    for (void *p : {(void *)image, (void *)unread, (void *)block}) ipod_memory_free(p);
    close(fd);
    errno = saved;
    return nullptr;
  }
  if (unread->count == 0) {
    ipod_memory_free(unread);
    unread = nullptr;
    close(fd);
  }
  *image = ipod_image_struct{block, size, 1, unread};
  return image;
}

void ipod_image_ref(ipod_image_t image) {
  if (image) image->references++;
}

void ipod_image_unref(ipod_image_t image) {
  if (!image || --image->references > 0) return;
  if (image->unread) {
    close(image->unread->fd);
    ipod_memory_free(image->unread);
  }
  ipod_memory_free(const_cast<unsigned char *>(image->data));
  ipod_memory_free(image);
}

int ipod_image_write_range(ipod_image_t image, uint32_t offset, uint32_t length, ipod_io_t io) {
  return for_each_piece(image, offset, length, [io](const unsigned char *bytes, uint32_t n) {
           ipod_io_write(io, bytes, n, nullptr);
           return !io->write_failed;
         })
             ? 0
             : -1;
}

unsigned char *ipod_image_copy_range(ipod_image_t image, uint32_t offset, uint32_t length) {
  auto *copy = static_cast<unsigned char *>(ipod_memory_alloc(length ? length : 1));
  if (!copy) return nullptr;
  unsigned char *at = copy;
  if (!for_each_piece(image, offset, length, [&at](const unsigned char *bytes, uint32_t n) {
        std::memcpy(at, bytes, n);
        at += n;
        return true;
      })) {
    ipod_memory_free(copy);
    return nullptr;
  }
  return copy;
}
