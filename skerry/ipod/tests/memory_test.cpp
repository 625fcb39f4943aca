#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ipod_memory.h"
#include "ipod_record_pages.h"
#include "test_support.h"

struct HookLog {
  int allocs = 0, reallocs = 0, frees = 0;
};

static void *log_alloc(size_t n, void *u) {
  static_cast<HookLog *>(u)->allocs++;
  return std::malloc(n);
}
static void *log_realloc(void *p, size_t n, void *u) {
  static_cast<HookLog *>(u)->reallocs++;
  return std::realloc(p, n);
}
static void log_free(void *p, void *u) {
  static_cast<HookLog *>(u)->frees++;
  std::free(p);
}

TEST(Memory, CountersAndHooks) {
  HookLog log;
  ipod_memory_set_funcs(log_alloc, log_realloc, log_free, &log);
  unsigned long a = ipod_memory_allocs, f = ipod_memory_frees;
  void *p = ipod_memory_alloc(10);
  p = ipod_memory_realloc(p, 100);
  void *q = ipod_memory_realloc(nullptr, 5);
  ipod_memory_free(p);
  ipod_memory_free(q);
  ipod_memory_free(nullptr);
  ipod_memory_set_funcs(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(log.allocs, 1);
  EXPECT_EQ(log.reallocs, 2);
  EXPECT_EQ(log.frees, 3);  // null is passed on to the hook
  EXPECT_EQ(ipod_memory_allocs - a, 3u);
  EXPECT_EQ(ipod_memory_frees - f, 3u);
}

TEST(Memory, FailedAllocationsAreNotCounted) {
  void *p = ipod_memory_alloc(8);
  unsigned long a = ipod_memory_allocs, f = ipod_memory_frees;
  {
    FailingAllocator fail(0, true);
    EXPECT_EQ(ipod_memory_alloc(8), nullptr);
    EXPECT_EQ(ipod_memory_realloc(p, 64), nullptr);  // the old block stays alive
  }
  EXPECT_EQ(ipod_memory_allocs, a);
  EXPECT_EQ(ipod_memory_frees, f);
  ipod_memory_free(p);
}

TEST(Memory, ReportText) {
  ErrorCapture errors;
  ipod_memory_report();
  ASSERT_EQ(errors.messages.size(), 1u);
  char expected[200];
  snprintf(expected, sizeof expected, "ipod_memory_report(): allocs %lu frees %lu delta %ld\n",
           ipod_memory_allocs, ipod_memory_frees, (long)(ipod_memory_allocs - ipod_memory_frees));
  EXPECT_EQ(errors.messages[0], expected);
}

// Records of the shared pages: a size class per page, found again by their
// address, the page given back with its last record.
TEST(Memory, RecordPagesHandOutFindAndGiveBack) {
  size_t pages = ipod_record_pages_count();
  std::vector<void *> records;
  for (int i = 0; i < 40000; i++) records.push_back(ipod_record_pages_alloc(72));  // 80-byte records
  EXPECT_EQ(ipod_record_pages_count(), pages + 2);  // 2 MiB holds 26,214 of them
  void *other = ipod_record_pages_alloc(24);
  EXPECT_EQ(ipod_record_pages_count(), pages + 3);
  EXPECT_EQ(ipod_record_pages_size(records[0]), 80u);
  EXPECT_EQ(ipod_record_pages_size(other), 32u);
  int apart = 0;  // records of one page follow one another
  for (size_t i = 1; i < 26214; i++) apart += static_cast<char *>(records[i]) - static_cast<char *>(records[i - 1]) != 80;
  EXPECT_EQ(apart, 0);
  void *plain = std::malloc(72);
  EXPECT_EQ(ipod_record_pages_size(plain), 0u);
  EXPECT_EQ(ipod_record_pages_free(plain), 0);
  std::free(plain);
  EXPECT_EQ(ipod_record_pages_alloc(0), nullptr);
  EXPECT_EQ(ipod_record_pages_alloc(IPOD_RECORD_PAGES_LARGEST + 1), nullptr);
  for (void *r : records) EXPECT_EQ(ipod_record_pages_free(r), 1);
  EXPECT_EQ(ipod_record_pages_count(), pages + 1);
  EXPECT_EQ(ipod_record_pages_free(other), 1);
  EXPECT_EQ(ipod_record_pages_count(), pages);
}

// Through the library allocator records are counted like other blocks, come
// from the hooks while hooks are installed (so that tests can fail them),
// and keep their bytes when they grow.
TEST(Memory, RecordsThroughTheLibraryAllocator) {
  unsigned long a = ipod_memory_allocs, f = ipod_memory_frees;
  ipod_record_pages_use(1);
  char *r = static_cast<char *>(ipod_memory_alloc_record(40));
  std::memcpy(r, "record", 7);
  r = static_cast<char *>(ipod_memory_realloc(r, 400));
  EXPECT_STREQ(r, "record");
  EXPECT_EQ(ipod_record_pages_size(r), 0u);
  ipod_memory_free(r);
  ipod_memory_free(ipod_memory_alloc_record(16));
  EXPECT_EQ(ipod_memory_allocs - a, ipod_memory_frees - f);
  {
    FailingAllocator fail(0);
    EXPECT_EQ(ipod_memory_alloc_record(16), nullptr);
  }
  ipod_record_pages_use(0);
}
