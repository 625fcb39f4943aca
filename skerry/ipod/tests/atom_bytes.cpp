/*
 * Test helpers that turn atoms into bytes through an in-memory stream and back, and that read
 * little-endian fields and tag offsets out of those bytes. Writing gathers the stream's contents
 * into a vector before the stream is freed. Reading either parses the vector directly or, in
 * read_atom_from_image, parses a heap copy wrapped in an image, so that the atoms may keep
 * pointing into that copy.
 */
#include "atom_bytes.h"

#include <cstring>

#include "ipod_image.h"
#include "ipod_io_memory.h"
#include "ipod_memory.h"

Bytes write_atom(ipod_atom atom, uint32_t version) {
  ipod_io_t io = ipod_io_memory_new();
  ipod_atom_write(atom, io, version);
  auto *d = static_cast<unsigned char *>(ipod_io_memory_data(io));
  // The vector is built from the stream's data and size before the stream is freed on the next
  // line.
  Bytes b(d, d + ipod_io_memory_size(io));
  ipod_io_memory_free(io);
  return b;
}

Bytes prepare_and_write(ipod_atom root, uint32_t version) {
  ipod_atom_prepare_to_write(root, root, version);
  return write_atom(root, version);
}

ipod_atom read_atom(const Bytes &bytes, uint32_t version) {
  ipod_io_t io = ipod_io_memory_new_from_memory(bytes.data(), (uint32_t)bytes.size());
  ipod_atom atom = ipod_atom_read_next(io, version);
  ipod_io_memory_free(io);
  return atom;
}

ipod_atom read_atom_from_image(const Bytes &bytes, uint32_t version) {
  auto *data = static_cast<unsigned char *>(ipod_memory_alloc(bytes.size() + 1));
  auto *image = static_cast<ipod_image_t>(ipod_memory_alloc(sizeof(ipod_image_struct)));
  std::memcpy(data, bytes.data(), bytes.size());
  *image = ipod_image_struct{data, (uint32_t)bytes.size(), 1, nullptr, 0, 0, nullptr, -1};
  ipod_io_t io = ipod_io_memory_new_from_memory(data, image->size);
  io->image = image;
  ipod_atom atom = ipod_atom_read_next(io, version);
  ipod_io_memory_free(io);
  ipod_image_unref(image);  // the atoms that point into it keep it
  return atom;
}

uint32_t le32(const Bytes &b, size_t at) {
  // Assembles four bytes least significant first. For example, the bytes 0x68 0x00 0x00 0x00 give
  // 104. The caller must keep at + 4 within b.
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

std::vector<size_t> find_tags(const Bytes &b, const char *tag) {
  std::vector<size_t> at;
  // i advances one byte at a time, so overlapping occurrences are all reported; the bound keeps
  // the last four-byte comparison inside the buffer.
  for (size_t i = 0; i + 4 <= b.size(); i++)
    if (std::memcmp(b.data() + i, tag, 4) == 0) at.push_back(i);
  return at;
}
