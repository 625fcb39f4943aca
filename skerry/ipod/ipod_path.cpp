// Paths built in one piece: a path that could only be built in part (the
// rest without its root, or the root alone) would name another file, so a
// failure gives no path at all.
#include <cstdarg>
#include <cstring>

#include "ipod_internal.h"

ipod_string ipod_path_join(const char *caller, const char *first, ...) {
  size_t total = 0;
  va_list parts;
  va_start(parts, first);
  for (const char *part = first; part; part = va_arg(parts, const char *)) total += std::strlen(part);
  va_end(parts);
  ipod_string path = ipod_string_realloc(nullptr, total);
  if (!path) {
    ipod_error("%s(): Cannot build a path of %lu bytes\n", caller, (unsigned long)total);
    return nullptr;
  }
  char *end = path;
  va_start(parts, first);
  for (const char *part = first; part; part = va_arg(parts, const char *)) {
    size_t n = std::strlen(part);
    std::memcpy(end, part, n);
    end += n;
  }
  va_end(parts);
  *end = 0;
  return path;
}
