#include "ipod_image.h"
#include "ipod_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// A large database is read into a fresh block: large pages spare the
// system a fault for every 4 KiB of it (a hint, where the system has them).
static void advise_large_pages(unsigned char *block, uint32_t size) {
  const uintptr_t large = 2u << 20;
  if (size < 2 * large) return;
  uintptr_t from = ((uintptr_t)block + large - 1) & ~(large - 1);
  uintptr_t to = ((uintptr_t)block + size) & ~(large - 1);
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

static unsigned char *read_whole(int fd, uint32_t size) {
  unsigned char *block = static_cast<unsigned char *>(ipod_memory_alloc(size ? size : 1));
  if (!block) {
    // Never taken for a missing file, which would start an empty database.
    errno = ENOMEM;
    return nullptr;
  }
  advise_large_pages(block, size);
  uint32_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, block + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ipod_memory_free(block);
      errno = n == 0 ? EIO : errno;
      return nullptr;
    }
    done += (uint32_t)n;
  }
  return block;
}

ipod_image_t ipod_image_open(const char *path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
    if (errno == 0 || S_ISREG(st.st_mode) == 0) errno = EINVAL;
    close(fd);
    return nullptr;
  }
  ipod_image_t image = static_cast<ipod_image_t>(ipod_memory_alloc(sizeof(ipod_image_struct)));
  if (!image) {
    close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  uint32_t size = (uint32_t)st.st_size;
  unsigned char *block = read_whole(fd, size);
  if (!block) {
    int saved = errno;
    ipod_memory_free(image);
    close(fd);
    errno = saved;
    return nullptr;
  }
  *image = ipod_image_struct{block, size, 1};
  close(fd);
  return image;
}

void ipod_image_ref(ipod_image_t image) {
  if (image) image->references++;
}

void ipod_image_unref(ipod_image_t image) {
  if (!image || --image->references > 0) return;
  ipod_memory_free(const_cast<unsigned char *>(image->data));
  ipod_memory_free(image);
}
