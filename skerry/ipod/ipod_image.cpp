#include "ipod_image.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhsd.h"
#include "ipod_error.h"
#include "ipod_image_loader.h"
#include "ipod_memory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Data sets smaller than this are read with the rest: leaving them in the
// file would save little and keep the file open.
const uint32_t smallest_left_unread = 64 * 1024;
const uint32_t most_left_unread = 16;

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

int ipod_image_memory_file_allowed = 1;

struct ipod_image_unread_struct {
  int fd;
  struct stat opened;  // the file as it was read: its size and last change
  uint32_t count;
  struct {
    uint32_t offset, length;
  } ranges[most_left_unread];  // ascending, not overlapping
};

namespace {

// The data sets of the database, from its header and theirs alone: the
// bodies of the large ones that the library keeps as they are are left
// unread (only their first 16 bytes, tag, sizes and type, are read with
// the rest). Returns whether the podcast data set is kept as read.
bool find_unread_ranges(int fd, uint32_t size, ipod_image_unread_struct *unread) {
  unsigned char b[24];
  if (size < 24 || !read_at(fd, b, 24, 0) || std::memcmp(b, "mhbd", 4) != 0) return false;
  uint32_t at = ipod_le32(b + 4), end = ipod_le32(b + 8), count = ipod_le32(b + 20);
  if (at < 24 || end > size) return false;
  struct set {
    uint32_t at, total, type;
  } sets[most_left_unread];
  uint32_t found = 0, podcast_sets = 0;
  bool playlists = false;
  while (found < count && found < most_left_unread && end >= 16 && at <= end - 16) {
    if (!read_at(fd, b, 16, at) || std::memcmp(b, "mhsd", 4) != 0) break;
    uint32_t total = ipod_le32(b + 8), type = ipod_le32(b + 12);
    if (total < 16 || total > end - at) break;
    sets[found++] = {at, total, type};
    playlists = playlists || type == IPOD_MHSD_PLAYLISTS;
    podcast_sets += type == IPOD_MHSD_PODCASTS;
    at += total;
  }
  // As the database's writer decides: with a playlist data set among more
  // than two, the (one) podcast data set is written as a copy of it.
  bool podcasts_kept = playlists && count > 2 && podcast_sets == 1;
  for (uint32_t i = 0; i < found; i++) {
    bool kept = (sets[i].type < IPOD_MHSD_TRACKS || sets[i].type > IPOD_MHSD_PODCASTS) ||
                (sets[i].type == IPOD_MHSD_PODCASTS && podcasts_kept);
    if (kept && sets[i].total >= smallest_left_unread)
      unread->ranges[unread->count++] = {sets[i].at + 16, sets[i].total - 16};
  }
  return podcasts_kept;
}

// Hands `read` each part [from, to) of the file that is read at opening:
// all but the ranges left unread. Stops at the first part it refuses.
template <typename Read> bool each_read_part(uint32_t size, const ipod_image_unread_struct &unread, Read read) {
  uint32_t at = 0;
  for (uint32_t i = 0; i <= unread.count; i++) {
    uint32_t to = i < unread.count ? unread.ranges[i].offset : size;
    if (!read(at, to)) return false;
    if (i < unread.count) at = unread.ranges[i].offset + unread.ranges[i].length;
  }
  return true;
}

// Reads the file into the block but for the ranges left unread.
bool read_all_but_unread(int fd, unsigned char *block, uint32_t size, const ipod_image_unread_struct &unread) {
  return each_read_part(size, unread,
                        [&](uint32_t from, uint32_t to) { return read_at(fd, block + from, to - from, from); });
}

// The file's bytes but for the ranges left unread, copied by the system
// into a memory file of the image's own and mapped read-only; false when
// the system cannot (the caller then reads them into a block instead).
// Reading into a block of ours stops at each of its pages for the system to
// give it (a 64 MB database has 16,000); this copy takes none of those
// stops. The memory file is sealed against shrinking before it is mapped,
// and nobody else holds it, so unlike a mapping of the database file
// itself, which another program can shorten, the mapping never loses a
// page that was there. The copy goes on behind the opening (see the
// loader); the file is sealed against writing once it is done.
bool start_memory_file(ipod_image_t image, int fd, const ipod_image_unread_struct &unread) {
  uint32_t size = image->size;
  int memory = size > 0 ? memfd_create("ipod-database", MFD_CLOEXEC | MFD_ALLOW_SEALING) : -1;
  if (memory < 0) return false;
  ipod_image_part parts[most_left_unread + 1];
  uint32_t count = 0;
  each_read_part(size, unread, [&](uint32_t from, uint32_t to) {
    if (from < to) parts[count++] = {from, to};
    return true;
  });
  // Private and read-only: a shared mapping could keep the file from being
  // sealed against writing on older systems.
  void *mapped = ftruncate(memory, (off_t)size) == 0 &&
                         fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) == 0
                     ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, memory, 0)
                     : MAP_FAILED;
  ipod_image_loader_struct *loader =
      mapped != MAP_FAILED
          ? ipod_image_loader_start(fd, memory, static_cast<unsigned char *>(mapped), parts, count)
          : nullptr;
  if (!loader) {
    if (mapped != MAP_FAILED) munmap(mapped, size);
    close(memory);
    return false;
  }
  image->data = static_cast<unsigned char *>(mapped);
  image->mapped = 1;
  image->loader = loader;
  image->memory = memory;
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

// The file stays open only while parts of it are left unread or still
// being copied.
void close_file_unless_needed(ipod_image_t image) {
  if (image->loader || !image->unread || image->unread->count > 0) return;
  close(image->unread->fd);
  ipod_memory_free(image->unread);
  image->unread = nullptr;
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
  unsigned char *block = nullptr;
  bool ok = image && unread;
  if (!ok) errno = ENOMEM;
  if (ok) {
    *unread = ipod_image_unread_struct{fd, st, 0, {}};
    *image = ipod_image_struct{nullptr, size, 1, unread, 0, 0, nullptr, -1};
    image->podcasts_kept_as_read = find_unread_ranges(fd, size, unread) ? 1 : 0;
  }
  if (ok && !(ipod_image_memory_file_allowed && start_memory_file(image, fd, *unread))) {
    // The place of the parts left unread is never touched, so it takes no
    // memory. Never taken for a missing file, which would start an empty
    // database.
    block = static_cast<unsigned char *>(ipod_memory_alloc(size ? size : 1));
    ok = block != nullptr;
    if (!ok) errno = ENOMEM;
    ok = ok && read_all_but_unread(fd, block, size, *unread);
    if (ok) image->data = block;
  }
  if (!ok) {
    int saved = errno;
    for (void *p : {(void *)image, (void *)unread, (void *)block}) ipod_memory_free(p);
    close(fd);
    errno = saved;
    return nullptr;
  }
  close_file_unless_needed(image);
  return image;
}

int ipod_image_wait(ipod_image_t image, uint32_t end) {
  if (!image->loader || ipod_image_loader_wait(image->loader, end < image->size ? end : image->size)) return 1;
  int saved = errno;
  ipod_error("ipod_image: Can't copy the database file (%s)\n", std::strerror(saved));
  errno = saved;
  return 0;
}

int ipod_image_finish_loading(ipod_image_t image) {
  if (!image->loader) return 0;
  bool ok = ipod_image_loader_finish(image->loader, 0) == 0 &&
            fcntl(image->memory, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SEAL) == 0;
  int saved = errno;
  if (!ok) ipod_error("ipod_image: Can't copy the database file (%s)\n", std::strerror(saved));
  close(image->memory);
  image->loader = nullptr;
  close_file_unless_needed(image);
  errno = saved;
  return ok ? 0 : -1;
}

void ipod_image_ref(ipod_image_t image) {
  if (image) image->references++;
}

void ipod_image_unref(ipod_image_t image) {
  if (!image || --image->references > 0) return;
  if (image->loader) {
    // An opening given up halfway: the rest of the copy is not wanted.
    ipod_image_loader_finish(image->loader, 1);
    close(image->memory);
  }
  if (image->unread) {
    close(image->unread->fd);
    ipod_memory_free(image->unread);
  }
  if (image->mapped)
    munmap(const_cast<unsigned char *>(image->data), image->size);
  else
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
