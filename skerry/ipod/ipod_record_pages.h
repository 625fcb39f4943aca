/* Pages for the small records of a large database (atoms and their data):
   one of 50,000 tracks has over 100,000 of them, and in heap memory each
   4 KiB page costs a fault of its own. While a large database is read,
   records are handed out from 2 MiB pages that the system may back with one
   large page each, one size class per page; a page goes back to the system
   with its last record. The library allocator (ipod_memory) counts them as
   it counts its other blocks and frees them through ipod_memory_free. */
#ifndef IPOD_RECORD_PAGES_H
#define IPOD_RECORD_PAGES_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The largest record the pages hold. */
#define IPOD_RECORD_PAGES_LARGEST 128

/* A record of size bytes (1 to IPOD_RECORD_PAGES_LARGEST), or null when no
   page could be had. */
void *ipod_record_pages_alloc(size_t size);
/* When the block is a record of the pages: frees it and returns 1;
   otherwise returns 0 and does nothing. */
int ipod_record_pages_free(void *block);
/* The size of a record of the pages, 0 for any other block. */
size_t ipod_record_pages_size(const void *block);
/* Whether records are taken from the pages now: set while a large database
   is read. Other records (and all of a small database, which would not fill
   a page) come from the ordinary heap. */
void ipod_record_pages_use(int use);
int ipod_record_pages_in_use(void);
/* The number of pages held now (for tests). */
size_t ipod_record_pages_count(void);
/* Copies size bytes (at most the record's size) of a record of the pages. */
void ipod_record_pages_copy_out(void *to, const void *block, size_t size);

/* Databases of this many bytes or more are read into the pages. */
#define IPOD_RECORD_PAGES_THRESHOLD ((size_t)32 << 20)
/* When the pages are used: for databases of database_size bytes or more,
   and, when even_with_hooks is set, also while allocator hooks are
   installed (by default they see every block, so that tests can fail any).
   Tests lower the threshold so that the page code runs on small databases,
   under the sanitizers and the fuzzer too. */
void ipod_record_pages_set_policy(size_t database_size, int even_with_hooks);
size_t ipod_record_pages_threshold(void);
int ipod_record_pages_with_hooks(void);

#ifdef __cplusplus
}
#endif

#endif
