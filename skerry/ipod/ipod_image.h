/* A read-only image of a whole database file, shared by the atoms read from
   it: tracks keep pointing into it instead of copying their bytes, so that
   opening a large database costs one copy. The system copies the file into
   a sealed memory file of the image's own, which is mapped (or, where the
   system has no memory files, the file is read into a block); the database
   file itself is never mapped: a mapped file that another program shortens
   (or a device that goes away) would kill the process at the next touch of
   a page that is no longer there. The copy of a large file goes on behind
   the opening (ipod_image_loader.h): readers wait for the bytes they touch.

   Large data sets that the library keeps as they are (album lists and the
   like, of types it does not read, and the podcast data set that a write
   replaces) are left in the file: their place in the
   block is never touched, so they cost no memory, and they are read from
   the file, which stays open, only when they are written or copied. */
#ifndef IPOD_IMAGE_H
#define IPOD_IMAGE_H

#include <stdint.h>

#include "ipod_io.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ipod_image_struct {
  const unsigned char *data;
  uint32_t size;
  uint32_t references;
  /* The parts left in the file; null when the block holds all of it (an
     image made in memory leaves this null). */
  struct ipod_image_unread_struct *unread;
  /* Set when the database has a playlist data set besides others: every
     write replaces the podcast data set with a copy of it, so the podcast
     data set is kept as read (and a large one left in the file). */
  int podcasts_kept_as_read;
  /* Whether data is the mapped memory file (else a block of the library's). */
  int mapped;
  /* While the file is still being copied into the memory file: readers
     wait for the bytes they touch (ipod_image_wait) until the opener has
     waited for all of it (ipod_image_finish_loading). Null after. */
  struct ipod_image_loader_struct *loader;
  int memory; /* while loader is set: the memory file being filled */
} ipod_image_struct;

typedef ipod_image_struct *ipod_image_t;

/* 0 has the file read into a block even where the system has memory files:
   tests set it to run that way too. */
extern int ipod_image_memory_file_allowed;

/* The image of a file with one reference; null when the file cannot be
   opened or read (errno tells why). */
ipod_image_t ipod_image_open(const char *path);
/* Waits until the image's bytes [0, end) can be read: 1, or 0 when they
   never will (the copy failed; errno tells why). */
int ipod_image_wait(ipod_image_t image, uint32_t end);
/* Waits until the whole image can be read: 0, or -1 (errno) when the copy
   failed. Called once, by the opener, before anybody else sees the image. */
int ipod_image_finish_loading(ipod_image_t image);
void ipod_image_ref(ipod_image_t image);
void ipod_image_unref(ipod_image_t image);

/* Writes the image's bytes [offset, offset + length) to the stream, those
   left in the file read from it now. 0, or -1 (reported) when the file no
   longer holds them as it did when opened: changed since, shortened, gone. */
int ipod_image_write_range(ipod_image_t image, uint32_t offset, uint32_t length, ipod_io_t io);
/* The same bytes in a new block of the library's; null (reported) when
   they cannot be had. */
unsigned char *ipod_image_copy_range(ipod_image_t image, uint32_t offset, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif
