/* "mhip" playlist items: each names a track by its id. */
#ifndef IPOD_ATOM_MHIP_H
#define IPOD_ATOM_MHIP_H

#include <stdint.h>

#include "ipod_atom.h"
#include "ipod_io.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IPOD_MHIP_HEADER_SIZE 76

typedef struct ipod_atom_mhip_struct {
  uint32_t words[6]; /* offsets 12 to 32: kept word, then attributes 4000-4004 */
  unsigned char *extra; /* header bytes beyond offset 76 of a read item, kept */
  uint32_t extra_length;
} ipod_atom_mhip_struct;

ipod_atom ipod_atom_new_mhip(void);

/* Items as they lie in a file image (the bytes from the tag on), so that a
   playlist can keep them there until one is used. Checks an item's bytes
   against the rules of reading and gives its size: 0 when sound, -1
   otherwise. */
int ipod_atom_mhip_check_bytes(const unsigned char *bytes, uint32_t available, uint32_t *total);
/* The fields of checked item bytes (extra points into them). */
void ipod_atom_mhip_fields_of_bytes(const unsigned char *bytes, ipod_atom_mhip_struct *fields);
/* When an item's bytes (with the position object after it, before version
   13) are exactly what writing it as the index-th item at this version
   gives, their size; 0 otherwise. */
uint32_t ipod_atom_mhip_written_size(const unsigned char *bytes, uint32_t available, uint32_t version,
                                     uint32_t index);
/* Writes an item with these fields as the index-th item of its playlist. From
   version 13 on its position object holds that index, which is the order
   other readers (libgpod, the vendor's software) sort a playlist's items by. */
void ipod_atom_mhip_write_fields(ipod_io_t io, uint32_t version, const ipod_atom_mhip_struct *fields,
                                 uint32_t index);
/* Writes an item atom as the index-th item of its playlist. */
void ipod_atom_mhip_write_at(ipod_atom item, ipod_io_t io, uint32_t version, uint32_t index);
uint32_t ipod_atom_mhip_get_attribute(ipod_atom item, int attribute);
void ipod_atom_mhip_set_attribute(ipod_atom item, int attribute, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
