/* Copies the parts of a database file that are read at opening into the
   image's memory file, in file order, on a thread of its own: the tree is
   read from the first parts while the later ones are still being copied,
   so that opening costs about the longer of the two, not their sum. A
   reader waits for the bytes it is about to touch. */
#ifndef IPOD_IMAGE_LOADER_H
#define IPOD_IMAGE_LOADER_H

#include <stdint.h>

typedef struct ipod_image_loader_struct ipod_image_loader_struct;

/* A part [from, to) of the file to copy; the parts ascend and do not overlap. */
typedef struct ipod_image_part {
  uint32_t from, to;
} ipod_image_part;

/* Starts copying the parts from `file` into `memory` (both stay the
   caller's), each populated in `mapped`, the mapping of `memory`. Copies
   them at once, before returning, where no thread can be had. Null when
   out of memory. */
ipod_image_loader_struct *ipod_image_loader_start(int file, int memory, unsigned char *mapped,
                                                  const ipod_image_part *parts, uint32_t count);

/* Waits until the bytes [0, end) that are in parts have been copied; 0
   when the copy failed before reaching them (errno then tells why). */
int ipod_image_loader_wait(ipod_image_loader_struct *loader, uint32_t end);

/* Waits for the whole copy and frees the loader: 0, or -1 with errno when
   the copy failed. `abandon` stops a copy whose bytes are no longer
   wanted at the next part. */
int ipod_image_loader_finish(ipod_image_loader_struct *loader, int abandon);

/* 0 makes every load copy at once, before returning: tests set it to run
   that way too. */
extern int ipod_image_loader_thread_allowed;

#endif
