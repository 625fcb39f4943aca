/*
 * Routes every allocation through optional hooks set by ipod_memory_set_funcs, falling back to
 * malloc, realloc and free, and keeps global counts of allocations, frees and failures. The hooks
 * and user data are shared by all callers, so changing them while blocks are live sends later
 * frees to the new hook. ipod_memory_report prints allocs minus frees as a count of blocks still
 * held.
 */
#include "ipod_memory.h"
#include "ipod_error.h"

#include <cstdlib>
#include <cstring>

ipod_memory_alloc_func g_ipod_memory_alloc_func = nullptr;
ipod_memory_realloc_func g_ipod_memory_realloc_func = nullptr;
ipod_memory_free_func g_ipod_memory_free_func = nullptr;
void *g_ipod_memory_user_data = nullptr;

unsigned long ipod_memory_allocs = 0;
unsigned long ipod_memory_frees = 0;
unsigned long ipod_memory_failures = 0;

void ipod_memory_set_funcs(ipod_memory_alloc_func alloc_func, ipod_memory_realloc_func realloc_func,
                           ipod_memory_free_func free_func, void *user_data) {
  g_ipod_memory_alloc_func = alloc_func;
  g_ipod_memory_realloc_func = realloc_func;
  g_ipod_memory_free_func = free_func;
  g_ipod_memory_user_data = user_data;
}

// A non-null result counts as an allocation and a null one as a failure, even for a zero-byte
// request.
void *ipod_memory_alloc(size_t size) {
  void *p = g_ipod_memory_alloc_func ? g_ipod_memory_alloc_func(size, g_ipod_memory_user_data)
                                     : std::malloc(size);
  if (p) ipod_memory_allocs++;
  else ipod_memory_failures++;
  return p;
}

void *ipod_memory_alloc_record(size_t size) { return ipod_memory_alloc(size); }

// A successful resize counts one free and one alloc, so the delta is unchanged: 3 allocs and 1
// free become 4 and 2 after a resize, still 2 live.
void *ipod_memory_realloc(void *pointer, size_t size) {
  void *p = g_ipod_memory_realloc_func
                ? g_ipod_memory_realloc_func(pointer, size, g_ipod_memory_user_data)
                : std::realloc(pointer, size);
  // A failed reallocation leaves the old block alive, so it is not counted
  // as freed then (a request for zero bytes does release it).
  if (pointer && (p || size == 0)) ipod_memory_frees++;
  if (p) ipod_memory_allocs++;
  else if (size) ipod_memory_failures++;
  return p;
}

void ipod_memory_free(void *pointer) {
  // Freeing null is not counted but is still passed on to the hook or to free.
  if (pointer) ipod_memory_frees++;
  if (g_ipod_memory_free_func)
    g_ipod_memory_free_func(pointer, g_ipod_memory_user_data);
  else
    std::free(pointer);
}

void ipod_memory_report(void) {
  ipod_error("ipod_memory_report(): allocs %lu frees %lu delta %ld\n", ipod_memory_allocs,
             ipod_memory_frees, (long)(ipod_memory_allocs - ipod_memory_frees));
}
