// Copying an imported file to its place on the device while the importer
// parses it: every block the file stream reads from the source is written
// to the destination too, so that the source is read once (C++ only).
#ifndef IPOD_IMPORT_COPY_H
#define IPOD_IMPORT_COPY_H

#include <cstdint>

#include "ipod_io.h"

// The destination is written in order from its start and never has a hole
// (on FAT a write past the end would make the system fill the gap with
// zeros first). A block read ahead of the copy that reaches the end of the
// source (a tag read first from the end) is left for finish(); one after a
// range the parser passed over (a picture, an atom) first has that range
// copied: by the kernel, without passing through this process, where it
// can (both files on one file system), else through memory.
class ipod_import_copy {
 public:
  // Copies the source (open for reading, not owned) to the destination
  // (open for writing, empty; owned and closed by finish or destruction).
  ipod_import_copy(int source, int destination);
  ~ipod_import_copy();
  ipod_import_copy(const ipod_import_copy &) = delete;
  ipod_import_copy &operator=(const ipod_import_copy &) = delete;

  // The file stream over the source feeds the copy from now on.
  void follow(ipod_io_t file_stream);
  // Copies what the stream did not read and closes the destination: 0 when
  // it holds the whole source at the size it had when the copy began, else
  // -1, reported as ipod_copy_file reports a failed copy.
  int finish(const char *source_name, const char *destination_name);

 private:
  static void block_read(const unsigned char *block, uint32_t offset, uint32_t count, void *user_data);
  void take(const unsigned char *block, uint64_t offset, uint64_t count);
  bool write(const unsigned char *bytes, uint64_t count);
  void fill_to(uint64_t to);
  void copy_in_kernel(uint64_t to);
  void copy_through_memory(uint64_t to);

  int source_;
  int destination_;
  uint64_t size_;          // of the source when the copy began
  uint64_t written_ = 0;   // the destination holds the source's bytes [0, written_)
  unsigned char *buffer_ = nullptr;  // for copying through memory, made when first needed
  bool write_failed_ = false;
  bool read_failed_ = false;
  bool out_of_memory_ = false;
  bool kernel_copy_failed_ = false;
};

#endif
