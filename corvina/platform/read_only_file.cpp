#include "read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system.h"

namespace corvina::platform {

ReadOnlyFile::~ReadOnlyFile() { close(); }

bool ReadOnlyFile::open(const std::string& windowsPath) {
  close();
  std::string host = resolveHostPath(windowsPath);
  return !host.empty() && openHostPath(host);
}

bool ReadOnlyFile::openHostPath(const std::string& hostPath) {
  close();
  // A FIFO or a device would block the open (and the reads) for ever; opened
  // without waiting, it is then refused for not being a regular file.
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = st.st_size;
  return true;
}

void ReadOnlyFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

size_t ReadOnlyFile::readAt(int64_t position, void* buffer, size_t n) const {
  if (fd_ < 0 || position < 0 || position >= size_) return 0;
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, n - done, position + static_cast<int64_t>(done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace corvina::platform
