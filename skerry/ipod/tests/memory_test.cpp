#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "ipod_memory.h"
#include "ipod_record_pages.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define IPOD_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IPOD_TESTS_UNDER_ASAN 1
#endif
#endif
#ifndef IPOD_TESTS_UNDER_ASAN
#define IPOD_TESTS_UNDER_ASAN 0
#endif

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

// Records of the shared pages: each has room for what was asked and keeps
// it, none overlaps another, each is found again by its address (a block of
// any other origin is not), and the pages go back to the system with their
// last records.
TEST(Memory, RecordPagesHandOutFindAndGiveBack) {
  size_t pages = ipod_record_pages_count();
  std::mt19937 random(3);
  struct record {
    char *at;
    size_t size;
  };
  std::vector<record> records;
  for (int i = 0; i < 60000; i++) {
    size_t size = 1 + random() % IPOD_RECORD_PAGES_LARGEST;
    auto *at = static_cast<char *>(ipod_record_pages_alloc(size));
    ASSERT_NE(at, nullptr);
    std::memset(at, i & 0xFF, size);
    records.push_back({at, size});
  }
  EXPECT_GT(ipod_record_pages_count(), pages);
  auto check = [&](const std::vector<record> &live) {
    std::vector<record> by_address = live;
    std::sort(by_address.begin(), by_address.end(), [](const record &a, const record &b) { return a.at < b.at; });
    int overlapping = 0, too_small = 0;
    for (size_t i = 0; i < by_address.size(); i++) {
      size_t room = ipod_record_pages_size(by_address[i].at);
      too_small += room < by_address[i].size || room > IPOD_RECORD_PAGES_LARGEST;
      if (i + 1 < by_address.size()) overlapping += by_address[i].at + room > by_address[i + 1].at;
    }
    EXPECT_EQ(overlapping, 0);
    EXPECT_EQ(too_small, 0);
  };
  check(records);
  int changed = 0;
  for (size_t i = 0; i < records.size(); i++)
    changed += records[i].at[0] != (char)(i & 0xFF) || records[i].at[records[i].size - 1] != (char)(i & 0xFF);
  EXPECT_EQ(changed, 0);

  void *plain = std::malloc(72);
  EXPECT_EQ(ipod_record_pages_size(plain), 0u);
  EXPECT_EQ(ipod_record_pages_free(plain), 0);
  std::free(plain);
  EXPECT_EQ(ipod_record_pages_alloc(0), nullptr);
  EXPECT_EQ(ipod_record_pages_alloc(IPOD_RECORD_PAGES_LARGEST + 1), nullptr);

  // Every other record freed, as many made again: the new ones overlap
  // none of the survivors.
  std::vector<record> live;
  for (size_t i = 0; i < records.size(); i++) {
    if (i % 2) {
      EXPECT_EQ(ipod_record_pages_free(records[i].at), 1);
      size_t size = 1 + random() % IPOD_RECORD_PAGES_LARGEST;
      live.push_back({static_cast<char *>(ipod_record_pages_alloc(size)), size});
    } else {
      live.push_back(records[i]);
    }
  }
  check(live);
  for (const record &r : live) EXPECT_EQ(ipod_record_pages_free(r.at), 1);
  EXPECT_EQ(ipod_record_pages_count(), pages);
}

// Under the address sanitizer, the bytes of a page beyond what a record was
// given, and a freed record, cannot be touched unnoticed.
TEST(MemoryDeathTest, RecordPagesCatchOverrunsUnderTheAddressSanitizer) {
#if !IPOD_TESTS_UNDER_ASAN
  GTEST_SKIP() << "built without the address sanitizer";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto *r = static_cast<volatile char *>(ipod_record_pages_alloc(40));
        r[40] = 1;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        // A neighbour keeps the page.
        auto *r = static_cast<volatile char *>(ipod_record_pages_alloc(40));
        ipod_record_pages_alloc(40);
        ipod_record_pages_free(const_cast<char *>(r));
        r[0] = 1;
      },
      "use-after-poison");
#endif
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
  // Unless the pages are asked for even then.
  ipod_record_pages_set_policy(IPOD_RECORD_PAGES_THRESHOLD, 1);
  {
    FailingAllocator fail(0);
    r = static_cast<char *>(ipod_memory_alloc_record(16));
    EXPECT_NE(ipod_record_pages_size(r), 0u);
    ipod_memory_free(r);
  }
  ipod_record_pages_set_policy(IPOD_RECORD_PAGES_THRESHOLD, 0);
  ipod_record_pages_use(0);
}
