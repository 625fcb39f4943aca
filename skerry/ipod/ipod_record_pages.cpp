#include "ipod_record_pages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

// Under the address sanitizer the free space of a page is poisoned: a
// record is addressable from its handing out to its freeing, and only the
// bytes asked for, so that a read or write past a record's end, into the
// next record or a freed one, is reported as it would be on the heap.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IPOD_RECORD_PAGES_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(IPOD_RECORD_PAGES_ASAN)
#define IPOD_RECORD_PAGES_ASAN 1
#endif
#ifdef IPOD_RECORD_PAGES_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

constexpr uintptr_t page_size = 2u << 20;
constexpr int class_count = IPOD_RECORD_PAGES_LARGEST / 16;

struct page {
  uintptr_t base;
  uint32_t live;
  uint32_t record_size;
};

// The pages held, sorted by address: a block's page is found by a binary
// search for its 2 MiB-aligned base, and a block of any other origin finds
// none.
page *pages = nullptr;
size_t page_count = 0, page_capacity = 0;

// Per size class: the page records are taken from and how much of it is used.
struct filling {
  uintptr_t base;
  uintptr_t used;
};
filling current[class_count];
bool in_use = false;
size_t threshold = IPOD_RECORD_PAGES_THRESHOLD;
bool with_hooks = false;

page *find(uintptr_t base) {
  size_t low = 0, high = page_count;
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (pages[mid].base < base)
      low = mid + 1;
    else
      high = mid;
  }
  return low < page_count && pages[low].base == base ? &pages[low] : nullptr;
}

// A new registered page aligned on its size (one large page can back it
// then); 0 when the system gives none.
uintptr_t new_page(uint32_t record_size) {
  if (page_count == page_capacity) {
    size_t capacity = page_capacity ? page_capacity * 2 : 16;
    auto *grown = static_cast<page *>(std::realloc(pages, capacity * sizeof(page)));
    if (!grown) return 0;
    pages = grown;
    page_capacity = capacity;
  }
  void *raw = mmap(nullptr, 2 * page_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return 0;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t base = (start + page_size - 1) & ~(page_size - 1);
  if (base > start) munmap(raw, base - start);
  uintptr_t tail = start + 2 * page_size - (base + page_size);
  if (tail) munmap(reinterpret_cast<void *>(base + page_size), tail);
  madvise(reinterpret_cast<void *>(base), page_size, MADV_HUGEPAGE);
  ASAN_POISON_MEMORY_REGION(reinterpret_cast<void *>(base), page_size);
  size_t at = 0;
  while (at < page_count && pages[at].base < base) at++;
  std::memmove(pages + at + 1, pages + at, (page_count - at) * sizeof(page));
  pages[at] = page{base, 0, record_size};
  page_count++;
  return base;
}

page *page_of(const void *block) {
  if (!block || page_count == 0) return nullptr;
  return find(reinterpret_cast<uintptr_t>(block) & ~(page_size - 1));
}

void release(page *p) {
  // The address range may come back from the system for anything else.
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void *>(p->base), page_size);
  munmap(reinterpret_cast<void *>(p->base), page_size);
  size_t at = (size_t)(p - pages);
  std::memmove(pages + at, pages + at + 1, (page_count - at - 1) * sizeof(page));
  page_count--;
}

}  // namespace

void *ipod_record_pages_alloc(size_t size) {
  if (size == 0 || size > IPOD_RECORD_PAGES_LARGEST) return nullptr;
  int size_class = (int)((size + 15) / 16) - 1;
  uint32_t record_size = (uint32_t)(size_class + 1) * 16;
  filling &f = current[size_class];
  if (!f.base || f.used + record_size > page_size) {
    uintptr_t base = new_page(record_size);
    if (!base) return nullptr;
    f.base = base;
    f.used = 0;
  }
  find(f.base)->live++;
  void *record = reinterpret_cast<void *>(f.base + f.used);
  f.used += record_size;
  ASAN_UNPOISON_MEMORY_REGION(record, size);
  return record;
}

int ipod_record_pages_free(void *block) {
  page *p = page_of(block);
  if (!p) return 0;
  ASAN_POISON_MEMORY_REGION(block, p->record_size);
  if (--p->live == 0) {
    // An empty page goes back to the system, the one being filled too: a
    // closed database leaves nothing behind.
    filling &f = current[p->record_size / 16 - 1];
    if (f.base == p->base) f.base = f.used = 0;
    release(p);
  }
  return 1;
}

size_t ipod_record_pages_size(const void *block) {
  page *p = page_of(block);
  return p ? p->record_size : 0;
}

void ipod_record_pages_use(int use) { in_use = use != 0; }
int ipod_record_pages_in_use(void) { return in_use ? 1 : 0; }

size_t ipod_record_pages_count(void) { return page_count; }

void ipod_record_pages_copy_out(void *to, const void *block, size_t size) {
  // Bytes of the record beyond those asked for are poisoned; they are
  // copied all the same (their values do not matter).
  ASAN_UNPOISON_MEMORY_REGION(block, size);
  std::memcpy(to, block, size);
}

void ipod_record_pages_set_policy(size_t database_size, int even_with_hooks) {
  threshold = database_size;
  with_hooks = even_with_hooks != 0;
}

size_t ipod_record_pages_threshold(void) { return threshold; }
int ipod_record_pages_with_hooks(void) { return with_hooks ? 1 : 0; }
