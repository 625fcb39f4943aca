#include "ipod_image_loader.h"
#include "ipod_memory.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <thread>
#include <unistd.h>

int ipod_image_loader_thread_allowed = 1;

struct ipod_image_loader_struct {
  int file, memory;
  unsigned char *mapped;
  ipod_image_part *parts;
  uint32_t count;
  // Every byte of the parts below `loaded` is in the memory file; the
  // holes between parts count as loaded once the copy is past them.
  std::atomic<uint32_t> loaded{0};
  std::atomic<int> error{0};  // errno of a failed copy
  std::atomic<bool> abandoned{false};
  std::mutex lock;
  std::condition_variable changed;
  std::thread thread;
};

namespace {

// Readers learn of progress in steps this large: small enough that the
// first tracks are read soon after opening, large enough that the step
// costs nothing against the copy.
const uint32_t step = 1024 * 1024;

void publish(ipod_image_loader_struct *l, uint32_t loaded, int error) {
  {
    std::lock_guard<std::mutex> g(l->lock);
    l->error.store(error);
    l->loaded.store(loaded, std::memory_order_release);
  }
  l->changed.notify_all();
}

// Copies [from, to) through a buffer, where the file cannot be sent: 0,
// or errno.
int copy_by_reading(ipod_image_loader_struct *l, uint32_t from, uint32_t to) {
  unsigned char buffer[64 * 1024];
  while (from < to) {
    ssize_t n = pread(l->file, buffer, to - from < sizeof buffer ? to - from : sizeof buffer, from);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return EIO;  // the file is shorter than it was
    if (n < 0) return errno;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = pwrite(l->memory, buffer + done, (size_t)(n - done), from + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : EIO;
      done += w;
    }
    from += (uint32_t)n;
  }
  return 0;
}

// Copies [from, to) into the memory file, the system sending it where it
// can: 0, or errno.
int copy_step(ipod_image_loader_struct *l, uint32_t from, uint32_t to) {
  off_t at = from;
  if (lseek(l->memory, at, SEEK_SET) != at) return errno;
  while (at < (off_t)to) {
    ssize_t n = sendfile(l->memory, l->file, &at, to - (uint32_t)at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return EIO;  // the file is shorter than it was
    if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
      int error = copy_by_reading(l, (uint32_t)at, to);
      if (error) return error;
      break;
    }
    if (n < 0) return errno;
  }
#ifdef MADV_POPULATE_READ
  // The step's pages enter the mapping in one request, not a stop at every
  // 16th page when the reader first touches them.
  const uint32_t page = (uint32_t)sysconf(_SC_PAGESIZE), first = from / page * page;
  madvise(l->mapped + first, to - first, MADV_POPULATE_READ);
#endif
  return 0;
}

void copy_all(ipod_image_loader_struct *l) {
  for (uint32_t i = 0; i < l->count; i++) {
    const ipod_image_part &part = l->parts[i];
    for (uint32_t from = part.from, to; from < part.to; from = to) {
      to = part.to - from > step ? from + step : part.to;
      int error = l->abandoned.load(std::memory_order_relaxed) ? ECANCELED : copy_step(l, from, to);
      if (error) {
        publish(l, l->loaded.load(), error);
        return;
      }
      // Past a part's end, the hole up to the next part is loaded too.
      if (to < part.to) publish(l, to, 0);
      else if (i + 1 < l->count) publish(l, l->parts[i + 1].from, 0);
    }
  }
  publish(l, UINT32_MAX, 0);
}

void copy_on_own_thread(ipod_image_loader_struct *l) {
  // Signals are for the program's own threads: this one only copies.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  copy_all(l);
}

}  // namespace

ipod_image_loader_struct *ipod_image_loader_start(int file, int memory, unsigned char *mapped,
                                                  const ipod_image_part *parts, uint32_t count) {
  void *room = ipod_memory_alloc(sizeof(ipod_image_loader_struct));
  auto *copied = static_cast<ipod_image_part *>(ipod_memory_alloc(count ? count * sizeof *parts : 1));
  if (!room || !copied) {
    ipod_memory_free(room);
    ipod_memory_free(copied);
    errno = ENOMEM;
    return nullptr;
  }
  if (count) std::memcpy(copied, parts, count * sizeof *parts);
  auto *l = new (room) ipod_image_loader_struct;
  l->file = file;
  l->memory = memory;
  l->mapped = mapped;
  l->parts = copied;
  l->count = count;
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; i++) total += parts[i].to - parts[i].from;
  bool started = false;
  if (ipod_image_loader_thread_allowed && total > step) {
    try {
      l->thread = std::thread(copy_on_own_thread, l);
      started = true;
    } catch (const std::system_error &) {
    }
  }
  if (!started) copy_all(l);
  return l;
}

int ipod_image_loader_wait(ipod_image_loader_struct *l, uint32_t end) {
  if (l->loaded.load(std::memory_order_acquire) >= end) return 1;
  std::unique_lock<std::mutex> g(l->lock);
  l->changed.wait(g, [&] { return l->loaded.load(std::memory_order_acquire) >= end || l->error.load() != 0; });
  if (l->loaded.load(std::memory_order_acquire) >= end) return 1;
  errno = l->error.load();
  return 0;
}

int ipod_image_loader_finish(ipod_image_loader_struct *l, int abandon) {
  if (abandon) l->abandoned.store(true);
  if (l->thread.joinable()) l->thread.join();
  int error = l->error.load();
  ipod_memory_free(l->parts);
  l->~ipod_image_loader_struct();
  ipod_memory_free(l);
  if (error) {
    errno = error;
    return -1;
  }
  return 0;
}
