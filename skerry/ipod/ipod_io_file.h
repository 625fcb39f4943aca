/* Stream over an open standard I/O file. The stream keeps its own window of
   the file in memory, so that small reads and writes, and the seeks back to
   patch sizes, do not each cost a call into the system. It reads and writes
   the file's descriptor at explicit offsets and never through the FILE, whose
   own position and buffer it leaves alone. The stream does not own the file:
   freeing it writes out what is pending but does not close it. */
#ifndef IPOD_IO_FILE_H
#define IPOD_IO_FILE_H

#include <stdio.h>

#include "ipod_io.h"

#ifdef __cplusplus
extern "C" {
#endif

ipod_io_t ipod_io_file_new(FILE *file);
/* Writes out pending bytes; 0 when everything written so far reached the
   file, -1 after any failed write. */
int ipod_io_file_flush(ipod_io_t io);
void ipod_io_file_free(ipod_io_t io);
/* Shows the observer every block the stream reads from the file, with its
   offset, as it arrives (an import copies the file from these blocks while
   it parses it, so that the file is read once). */
typedef void (*ipod_io_file_read_observer)(const unsigned char *block, uint32_t offset, uint32_t count,
                                           void *user_data);
void ipod_io_file_observe_reads(ipod_io_t io, ipod_io_file_read_observer observer, void *user_data);

#ifdef __cplusplus
}
#endif

#endif
