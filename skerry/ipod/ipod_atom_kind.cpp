/*
 * Helpers for the kind files: building an atom with a zeroed data block, reaching an atom's data
 * only when its tag matches, and allocating blocks of at least one byte, so an empty read or copy
 * still gives a non-null pointer.
 */
#include "ipod_atom_kind.h"
#include "ipod_memory.h"

#include <cstring>

ipod_atom ipod_atom_new_of_kind(uint32_t tag, const ipod_atom_kind *kind, size_t data_size) {
  ipod_atom atom = ipod_atom_new();
  if (!atom) return nullptr;
  void *data = ipod_memory_alloc_record(data_size);
  if (!data) {
    ipod_atom_free(atom);
    return nullptr;
  }
  // Zeroed so each kind's init can tell which pointers are unset, as list_init does with children.
  std::memset(data, 0, data_size);
  atom->tag = tag;
  atom->kind = kind;
  atom->data = data;
  return atom;
}

void *ipod_atom_data_of(ipod_atom atom, uint32_t tag) {
  return (atom && atom->tag == tag) ? atom->data : nullptr;
}

unsigned char *ipod_io_read_block(ipod_io_t io, uint32_t n) {
  // Asking for 1 byte when n is 0 keeps null meaning only failure.
  unsigned char *block = static_cast<unsigned char *>(ipod_memory_alloc(n ? n : 1));
  if (!block) return nullptr;
  if (n && ipod_io_read_all(io, block, n) != n) {
    ipod_memory_free(block);
    return nullptr;
  }
  return block;
}

void *ipod_memory_dup(const void *source, size_t n) {
  void *p = ipod_memory_alloc(n ? n : 1);
  if (p && n) std::memcpy(p, source, n);
  return p;
}
