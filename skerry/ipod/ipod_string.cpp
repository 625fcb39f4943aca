/*
 * Implements library strings as NUL-terminated heap blocks from ipod_memory, together with
 * conversions between UTF-8, UTF-16 units and ISO-8859-1. Blocks made through new_block or by
 * resizing null are counted in ipod_string_allocs, and each ipod_string_free is counted in
 * ipod_string_frees, so ipod_string_report can show strings still outstanding. The resizing
 * functions return the block to use from then on, and when memory runs out that is the old block
 * unchanged, so callers must always store the result. The UTF-16 side handles single 16-bit units:
 * surrogates are not paired. Each length function pairs with its converter, so a block can be
 * sized before the conversion.
 */
#include "ipod_string.h"
#include "ipod_error.h"
#include "ipod_memory.h"

#include <cstring>

unsigned long ipod_string_allocs = 0;
unsigned long ipod_string_frees = 0;

// Copies length bytes and adds a terminator, so bytes need not be NUL-terminated; with length 0,
// bytes is not read.
static ipod_string new_block(const char *bytes, size_t length) {
  char *s = static_cast<char *>(ipod_memory_alloc(length + 1));
  if (!s) return nullptr;
  if (length) std::memcpy(s, bytes, length);
  s[length] = 0;
  ipod_string_allocs++;
  return s;
}

ipod_string ipod_string_new(void) { return new_block("", 0); }

// A null text gives an empty string rather than a failure.
ipod_string ipod_string_new_from(const char *text) {
  return text ? new_block(text, std::strlen(text)) : ipod_string_new();
}

ipod_string ipod_string_new_from_array(const char *bytes, size_t length) {
  return (bytes && length) ? new_block(bytes, length) : ipod_string_new();
}

// Freeing null reports an error and is not counted as a free.
void ipod_string_free(ipod_string s) {
  if (!s) {
    ipod_error("ipod_string_free(): freeing NULL string\n");
    return;
  }
  ipod_string_frees++;
  ipod_memory_free(s);
}

// On success only the byte at length is set to 0: a shrink cuts the text there, while a grown
// string keeps its old text and terminator, and the bytes after them are not set.
ipod_string ipod_string_realloc(ipod_string s, size_t length) {
  if (!s) {
    // Resizing nothing makes a new string of that size.
    ipod_string fresh = static_cast<char *>(ipod_memory_alloc(length + 1));
    if (!fresh) return nullptr;
    std::memset(fresh, 0, length + 1);
    ipod_string_allocs++;
    return fresh;
  }
  char *p = static_cast<char *>(ipod_memory_realloc(s, length + 1));
  if (!p) {
    // The old string stays valid; the caller keeps it.
    ipod_error("ipod_string_realloc(): Cannot resize string to %lu bytes\n", (unsigned long)length);
    return s;
  }
  p[length] = 0;
  return p;
}

// Null text makes the string empty; null s makes a new string. The copy includes the terminator.
ipod_string ipod_string_set(ipod_string s, const char *text) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  if (!s) return ipod_string_new_from(text);
  char *p = static_cast<char *>(ipod_memory_realloc(s, n + 1));
  if (!p) {
    ipod_error("ipod_string_set(): Cannot resize string to %lu bytes\n", (unsigned long)n);
    return s;
  }
  std::memcpy(p, text, n + 1);
  return p;
}

ipod_string ipod_string_zero(ipod_string s) {
  if (!s) return ipod_string_new();
  char *p = static_cast<char *>(ipod_memory_realloc(s, 1));
  if (!p) p = s;  // shrinking failed: the old block still holds room for the terminator
  p[0] = 0;
  return p;
}

ipod_string ipod_string_append(ipod_string s, const char *text) {
  if (!s) {
    ipod_error("ipod_string_append(): NULL string, creating...\n");
    s = ipod_string_new();
    if (!s) return nullptr;
  }
  // Null or empty text returns s without resizing it.
  if (!text || !*text) return s;
  // For example, appending "cde" to "ab" gives a = 2 and b = 3 and a 6-byte block, and copying b +
  // 1 bytes brings the terminator along.
  size_t a = std::strlen(s), b = std::strlen(text);
  char *p = static_cast<char *>(ipod_memory_realloc(s, a + b + 1));
  if (!p) {
    ipod_error("ipod_string_append(): Cannot resize string to %lu bytes\n", (unsigned long)(a + b));
    return s;
  }
  std::memcpy(p + a, text, b + 1);
  return p;
}

void ipod_string_replace_char(ipod_string s, char from, char to) {
  if (!s) {
    ipod_error("ipod_string_replace(): NULL string\n");
    return;
  }
  for (char *p = s; *p; p++)
    if (*p == from) *p = to;
}

void ipod_string_report(void) {
  // The delta is printed signed; a positive value is the number of strings not yet freed.
  ipod_error("ipod_string_report(): ipod_string allocs %lu frees %lu delta %ld\n", ipod_string_allocs,
             ipod_string_frees, (long)(ipod_string_allocs - ipod_string_frees));
}

// Counts UTF-8 bytes without the terminator: the units 'A', 0xE9 and 0x20AC give 1 + 2 + 3 = 6.
size_t ipod_string_utf16_to_utf8_length(const uint16_t *units, size_t count) {
  if (!units) return 0;
  size_t n = 0;
  for (size_t i = 0; i < count; i++) n += ipod_utf8_unit_length(units[i]);
  return n;
}

// Writes at most room bytes. A terminator is written only when a byte of room is left after the
// text, so a result equal to room means the text is not terminated; for example, 0xE9 with room 2
// fills both bytes and writes no 0.
size_t ipod_string_utf16_to_utf8(const uint16_t *units, size_t count, char *destination, size_t room) {
  if (!units || !destination || !room) return 0;
  unsigned char *d = reinterpret_cast<unsigned char *>(destination);
  size_t w = 0;
  for (size_t i = 0; i < count; i++) {
    // A unit that does not fit stops the conversion, with no room for the terminator.
    if (w + ipod_utf8_unit_length(units[i]) > room) return w;
    w += ipod_utf8_put_unit(d + w, units[i]);
  }
  if (w < room) d[w] = 0;
  return w;
}

// Sequence length by the lead byte's high nibble; 0 marks a continuation byte.
static const unsigned char utf8_lengths[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 3, 4};

// Bytes above 0xF6 and stray continuation bytes count for nothing, a four-byte lead counts two
// units and any other lead counts one. Up to the lead's length in bytes are then skipped without
// checking that they are continuations.
size_t ipod_string_utf8_to_utf16_length(const char *text) {
  if (!text) return 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  size_t n = 0;
  while (*p) {
    if (*p > 0xF6) {
      p++;
      continue;
    }
    unsigned len = utf8_lengths[*p >> 4];
    if (len == 0) {
      p++;
      continue;
    }
    n += len == 4 ? 2 : 1;
    for (unsigned i = 0; i < len && *p; i++) p++;
  }
  return n;
}

// Writes at most room units and no terminator, and returns how many it wrote. Each byte after a
// lead gives its low six bits as they are.
size_t ipod_string_utf8_to_utf16(const char *text, uint16_t *destination, size_t room) {
  if (!text || !destination || !room) return 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  size_t w = 0;
  while (*p && w < room) {
    unsigned char c = *p;
    if (c < 0x80) {
      destination[w++] = c;
      p++;
      continue;
    }
    unsigned len = utf8_lengths[c >> 4];
    if (len == 0) {
      p++;
      continue;
    }
    if (len == 4) {
      destination[w++] = '?';
      p++;
      continue;
    }
    // For example, C3 A9 gives 0x03 from the lead and then (0x03 << 6) | 0x29 = 0xE9.
    uint32_t value = c & (len == 2 ? 0x1F : 0x0F);
    p++;
    for (unsigned i = 1; i < len; i++) {
      if (!*p) return w;  // cut short by the end of the text
      value = (value << 6) | (*p & 0x3F);
      p++;
    }
    destination[w++] = (uint16_t)value;
  }
  return w;
}

// Sizing the block with the length function first, then passing n + 1 as room, leaves space for
// the whole text and its terminator.
char *ipod_string_utf8_from_utf16(const uint16_t *units, size_t count) {
  size_t n = ipod_string_utf16_to_utf8_length(units, count);
  char *s = static_cast<char *>(ipod_memory_alloc(n + 1));
  if (!s) return nullptr;
  s[0] = 0;
  ipod_string_utf16_to_utf8(units, count, s, n + 1);
  s[n] = 0;
  return s;
}

uint16_t *ipod_string_utf16_from_utf8(const char *text, size_t *count) {
  size_t n = ipod_string_utf8_to_utf16_length(text);
  uint16_t *u = static_cast<uint16_t *>(ipod_memory_alloc(2 * n));
  if (count) *count = u ? n : 0;
  if (!u) return nullptr;
  // Units the converter does not reach stay zero.
  std::memset(u, 0, 2 * n);
  ipod_string_utf8_to_utf16(text, u, n);
  return u;
}

uint16_t *ipod_string_utf16_from_iso8859(const char *text, size_t *count) {
  size_t n = text ? std::strlen(text) : 0;
  uint16_t *u = static_cast<uint16_t *>(ipod_memory_alloc(2 * n));
  if (count) *count = u ? n : 0;
  if (!u) return nullptr;
  // Each byte becomes one unit of the same value, which is its ISO-8859-1 code point.
  for (size_t i = 0; i < n; i++) u[i] = (unsigned char)text[i];
  return u;
}

char *ipod_string_iso8859_from_utf16(const uint16_t *units, size_t count) {
  char *s = static_cast<char *>(ipod_memory_alloc(count + 1));
  if (!s) return nullptr;
  // Only the low byte of each unit is kept, so 0x20AC becomes 0xAC.
  for (size_t i = 0; i < count; i++) s[i] = (char)(units[i] & 0xFF);
  s[count] = 0;
  return s;
}

char *ipod_string_utf8_from_iso8859(const char *text) {
  size_t n = 0;
  uint16_t *u = ipod_string_utf16_from_iso8859(text, &n);
  if (!u) return nullptr;
  char *s = ipod_string_utf8_from_utf16(u, n);
  // The intermediate UTF-16 block is freed once the UTF-8 text is made.
  ipod_memory_free(u);
  return s;
}

char *ipod_string_iso8859_from_utf8(const char *text) {
  size_t n = 0;
  uint16_t *u = ipod_string_utf16_from_utf8(text, &n);
  if (!u) return nullptr;
  // The block may be longer than the units written ("?" stands for a
  // four-byte sequence); the zero units left over end the text early.
  char *s = ipod_string_iso8859_from_utf16(u, n);
  ipod_memory_free(u);
  return s;
}

// Units are compared by value, and when one array is a prefix of the other the shorter comes
// first: {'A','B'} against {'A'} returns 1.
int ipod_string_compare_utf16(const uint16_t *a, size_t count_a, const uint16_t *b, size_t count_b) {
  size_t n = count_a < count_b ? count_a : count_b;
  for (size_t i = 0; i < n; i++)
    if (a[i] != b[i]) return (int)a[i] - (int)b[i];
  return (int)count_a - (int)count_b;
}
