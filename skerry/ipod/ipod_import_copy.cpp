#include "ipod_import_copy.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "ipod_error.h"
#include "ipod_memory.h"
#include "ipod_io_file.h"

ipod_import_copy::ipod_import_copy(int source, int destination) : source_(source), destination_(destination) {
  struct stat st;
  size_ = fstat(source, &st) == 0 ? (uint64_t)st.st_size : 0;
}

ipod_import_copy::~ipod_import_copy() {
  if (destination_ >= 0) close(destination_);
  ipod_memory_free(buffer_);
}

void ipod_import_copy::follow(ipod_io_t file_stream) { ipod_io_file_observe_reads(file_stream, block_read, this); }

void ipod_import_copy::block_read(const unsigned char *block, uint32_t offset, uint32_t count, void *user_data) {
  static_cast<ipod_import_copy *>(user_data)->take(block, offset, count);
}

void ipod_import_copy::take(const unsigned char *block, uint64_t offset, uint64_t count) {
  uint64_t end = offset + count;
  if (write_failed_ || end <= written_) return;  // written already (a range read again)
  if (offset > written_) {
    // Read ahead up to the end (a tag read first from the end): the parser
    // reads the bytes before it next, or finish() copies them.
    if (end >= size_) return;
    fill_to(offset);
    if (written_ != offset) return;
  }
  write(block + (written_ - offset), end - written_);
}

// Appends bytes at the end of what was copied; false (and no further
// writes) when the system refuses, a full disk for one.
bool ipod_import_copy::write(const unsigned char *bytes, uint64_t count) {
  while (count > 0 && !write_failed_) {
    ssize_t done = pwrite(destination_, bytes, count, (off_t)written_);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      write_failed_ = true;
      break;
    }
    bytes += done;
    count -= (uint64_t)done;
    written_ += (uint64_t)done;
  }
  return !write_failed_;
}

// Copies the source's bytes up to `to`, or to the source's end.
void ipod_import_copy::fill_to(uint64_t to) {
  copy_in_kernel(to);
  if (kernel_copy_failed_ || written_ < std::min(to, size_)) copy_through_memory(to);
}

// Stops at the source's end, or for good when the kernel cannot copy
// between these files (another file system, an older system).
void ipod_import_copy::copy_in_kernel(uint64_t to) {
  const uint64_t most = 1u << 30;
  while (!kernel_copy_failed_ && !write_failed_ && written_ < to) {
    off64_t in = (off64_t)written_, out = (off64_t)written_;
    ssize_t done = copy_file_range(source_, &in, destination_, &out, std::min(to - written_, most), 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) kernel_copy_failed_ = true;
    if (done <= 0) break;
    written_ += (uint64_t)done;
  }
}

void ipod_import_copy::copy_through_memory(uint64_t to) {
  const uint64_t chunk = 256 * 1024;
  if (!buffer_ && !out_of_memory_) buffer_ = static_cast<unsigned char *>(ipod_memory_alloc(chunk));
  out_of_memory_ = !buffer_;
  while (buffer_ && !write_failed_ && written_ < to) {
    ssize_t got = pread(source_, buffer_, std::min(to - written_, chunk), (off_t)written_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) read_failed_ = true;
    if (got <= 0 || !write(buffer_, (uint64_t)got)) break;
  }
}

int ipod_import_copy::finish(const char *source_name, const char *destination_name) {
  // On to the source's end as it is now: a source that grew must not pass
  // for a whole copy either.
  if (!write_failed_) fill_to(UINT64_MAX);
  bool closed = close(destination_) == 0;
  destination_ = -1;
  if (out_of_memory_) {
    ipod_error("ipod_copy_file(): Cannot allocate copy buffer\n");
    return -1;
  }
  if (write_failed_ || !closed) {
    // A full disk must not pass for a finished copy.
    ipod_error("ipod_copy_file(): Can't write %s\n", destination_name);
    return -1;
  }
  if (read_failed_ || written_ != size_) {
    ipod_error("ipod_copy_file(): Can't read %s\n", source_name);
    return -1;
  }
  return 0;
}
