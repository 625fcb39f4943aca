#include "ipod_library_index.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhbd.h"
#include "ipod_atom_mhit.h"
#include "ipod_error.h"
#include "ipod_memory.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// The texts of one field, all tracks' in track order, copied into one block
// with their UTF-16 units big-endian: comparing two is then a memcmp in
// ordinal UTF-16 order, and each text of the file image is touched once.
struct key {
  uint64_t prefix;  // the first four units, for a quick first comparison
  uint32_t offset;  // of the units in the block
  uint32_t count;
  uint32_t hash;
};

struct field_texts {
  key *keys;  // one per track
  unsigned char *block;
  size_t used;
  size_t capacity;
};

// Eight bytes at a time: every text of the field is hashed at each sort.
uint32_t hash_bytes(const unsigned char *p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = ((h << 5 | h >> 59) ^ w) * 0x9E3779B97F4A7C15ull;
  }
  if (n) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = ((h << 5 | h >> 59) ^ w) * 0x9E3779B97F4A7C15ull;
  }
  return (uint32_t)(h ^ h >> 32);
}

const uint16_t missing_text[5] = {'~', '~', '~', '~', '~'};

// Appends a text (units as the view gives them) to the field's block;
// false when the block cannot grow.
bool add_text(field_texts *t, uint32_t track, const ipod_atom_mhit_text_view &view) {
  size_t bytes = (size_t)view.count * 2;
  if (t->used + bytes > t->capacity) {
    size_t capacity = t->capacity * 2 + bytes;
    auto *grown = static_cast<unsigned char *>(ipod_memory_realloc(t->block, capacity));
    if (!grown) return false;
    t->block = grown;
    t->capacity = capacity;
  }
  unsigned char *at = t->block + t->used;
  for (uint32_t i = 0; i < view.count; i++) {
    uint16_t u = ipod_atom_mhit_text_unit(&view, i);
    at[2 * i] = (unsigned char)(u >> 8);
    at[2 * i + 1] = (unsigned char)u;
  }
  unsigned char head[8] = {0};
  std::memcpy(head, at, bytes < 8 ? bytes : 8);
  uint64_t prefix = 0;
  for (unsigned char b : head) prefix = prefix << 8 | b;
  t->keys[track] = key{prefix, (uint32_t)t->used, view.count, hash_bytes(at, bytes)};
  t->used += bytes;
  return true;
}

// Ordinal UTF-16 order of two texts of the field (a shorter text before a
// longer one it begins): negative, 0 or positive.
int compare_texts(const field_texts &t, uint32_t x, uint32_t y) {
  const key &a = t.keys[x], &b = t.keys[y];
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  uint32_t common = a.count < b.count ? a.count : b.count;
  if (common > 4) {
    int c = std::memcmp(t.block + a.offset + 8, t.block + b.offset + 8, (size_t)(common - 4) * 2);
    if (c) return c;
  }
  return a.count < b.count ? -1 : a.count > b.count ? 1 : 0;
}

// The positions of the tracks sorted by the field's texts, equal texts in
// track order; null when memory ran out. Equal texts are grouped first
// (many tracks share an artist, album or genre), so that only the distinct
// texts are compared; the tracks are then placed by their text's rank in
// one stable pass.
uint32_t *sort_field(const field_texts &t, uint32_t n) {
  uint32_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  uint32_t *slots = static_cast<uint32_t *>(ipod_memory_alloc((size_t)capacity * 4));
  uint32_t *group_of = static_cast<uint32_t *>(ipod_memory_alloc((size_t)n * 4 + 1));
  uint32_t *groups = static_cast<uint32_t *>(ipod_memory_alloc((size_t)n * 4 + 1));  // a track of each
  uint32_t *rank = static_cast<uint32_t *>(ipod_memory_alloc((size_t)n * 4 + 1));
  uint32_t *start = static_cast<uint32_t *>(ipod_memory_alloc((size_t)n * 4 + 4));
  uint32_t *positions = static_cast<uint32_t *>(ipod_memory_alloc((size_t)n * 4 + 1));
  auto release = [&] {
    for (void *p : {(void *)slots, (void *)group_of, (void *)groups, (void *)rank, (void *)start})
      ipod_memory_free(p);
  };
  if (!slots || !group_of || !groups || !rank || !start || !positions) {
    release();
    ipod_memory_free(positions);
    return nullptr;
  }
  const key *keys = t.keys;
  const unsigned char *block = t.block;
  auto same = [&](uint32_t a, uint32_t b) {
    return keys[a].hash == keys[b].hash && keys[a].count == keys[b].count &&
           std::memcmp(block + keys[a].offset, block + keys[b].offset, (size_t)keys[a].count * 2) == 0;
  };
  const uint32_t empty = 0xFFFFFFFFu;
  std::memset(slots, 0xFF, (size_t)capacity * 4);
  uint32_t distinct = 0;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t s = keys[i].hash & (capacity - 1);
    while (slots[s] != empty && !same(groups[slots[s]], i)) s = (s + 1) & (capacity - 1);
    if (slots[s] == empty) {
      slots[s] = distinct;
      groups[distinct++] = i;
    }
    group_of[i] = slots[s];
  }
  std::sort(groups, groups + distinct, [&](uint32_t x, uint32_t y) { return compare_texts(t, x, y) < 0; });
  for (uint32_t r = 0; r < distinct; r++) rank[group_of[groups[r]]] = r;
  // Counting sort by rank; going through the tracks in order keeps equal
  // texts in track order.
  std::memset(start, 0, ((size_t)distinct + 1) * 4);
  for (uint32_t i = 0; i < n; i++) start[rank[group_of[i]] + 1]++;
  for (uint32_t r = 0; r < distinct; r++) start[r + 1] += start[r];
  for (uint32_t i = 0; i < n; i++) positions[start[rank[group_of[i]]]++] = i;
  release();
  return positions;
}

const uint32_t standard_fields[5] = {3, 4, 5, 7, 18};

uint32_t text_type_of(uint32_t sort_field);

// The texts of the given types (at most five) of all tracks, found in one
// walk over the tracks; false when memory ran out. The blocks are freed by
// free_texts in any case.
bool gather_texts(ipod_atom_list tracks, const uint32_t *types, uint32_t count, field_texts *texts) {
  uint32_t n = tracks->count;
  bool ok = true;
  for (uint32_t f = 0; f < count; f++) {
    texts[f].keys = static_cast<key *>(ipod_memory_alloc((size_t)n * sizeof(key) + 1));
    texts[f].capacity = (size_t)n * 16 + 16;
    texts[f].block = static_cast<unsigned char *>(ipod_memory_alloc(texts[f].capacity));
    ok = ok && texts[f].keys && texts[f].block;
  }
  const uint32_t ahead = 8;
  for (uint32_t i = 0; ok && i < n; i++) {
    if (i + ahead < n) ipod_atom_mhit_prefetch_texts(tracks->items[i + ahead]);
    ipod_atom_mhit_text_view views[5];
    int found[5];
    ipod_atom_mhit_texts_of_types(tracks->items[i], types, count, views, found);
    for (uint32_t f = 0; ok && f < count; f++)
      ok = add_text(&texts[f], i, found[f] ? views[f] : ipod_atom_mhit_text_view{missing_text, nullptr, 5});
  }
  return ok;
}

void free_texts(field_texts *texts, uint32_t count) {
  for (uint32_t f = 0; f < count; f++) {
    ipod_memory_free(texts[f].keys);
    ipod_memory_free(texts[f].block);
  }
}

// Sorts the tracks by each of the given fields (at most five). positions[f]
// receives a new block (null when memory ran out).
void sort_tracks(ipod_atom_list tracks, const uint32_t *fields, uint32_t field_count, uint32_t **positions) {
  field_texts texts[5] = {};
  uint32_t types[5] = {};
  for (uint32_t f = 0; f < field_count; f++) types[f] = text_type_of(fields[f]);
  bool ok = gather_texts(tracks, types, field_count, texts);
  for (uint32_t f = 0; f < field_count; f++) positions[f] = ok ? sort_field(texts[f], tracks->count) : nullptr;
  free_texts(texts, field_count);
}

uint32_t text_type_of(uint32_t sort_field) { return ipod_library_index_text_type(sort_field); }

// An index with a few tracks' texts changed since: the other tracks keep
// their order and the changed ones are placed again by binary search,
// instead of sorting all tracks. That only places them right when the kept
// tracks are in this library's order, which is checked while keeping them:
// another program's index (libgpod collates by locale, skips a leading
// "The") is sorted again instead, on the texts gathered for the check. A
// new block, or null when a changed track is not in the list or memory ran
// out.
uint32_t *order_after_few_changes(ipod_atom_list tracks, const uint32_t *order, uint32_t type, const ipod_atom *changed,
                                  uint32_t changed_count) {
  uint32_t n = tracks->count, moved[IPOD_FEW_CHANGED_TRACKS], moved_count = 0;
  if (changed_count > IPOD_FEW_CHANGED_TRACKS) return nullptr;
  for (uint32_t i = 0; i < n && moved_count < changed_count; i++)
    for (uint32_t c = 0; c < changed_count; c++)
      if (tracks->items[i] == changed[c]) moved[moved_count++] = i;  // ascending
  if (moved_count != changed_count) return nullptr;
  // The texts are gathered in track order first: the index's order visits
  // the tracks at random, and a large database's tracks are far apart.
  field_texts texts = {};
  uint32_t *result = gather_texts(tracks, &type, 1, &texts)
                         ? static_cast<uint32_t *>(ipod_memory_alloc((size_t)n * 4 + 1))
                         : nullptr;
  // The index's order: the texts' order, equal texts in track order.
  auto before = [&](uint32_t a, uint32_t b) {
    int c = compare_texts(texts, a, b);
    return c < 0 || (c == 0 && a < b);
  };
  uint32_t kept = 0;
  bool in_order = result != nullptr;
  for (uint32_t k = 0; in_order && k < n; k++) {
    uint32_t p = order[k];
    if (std::binary_search(moved, moved + moved_count, p)) continue;
    in_order = kept == 0 || before(result[kept - 1], p);
    result[kept++] = p;
  }
  if (result && !in_order) {
    ipod_memory_free(result);
    result = sort_field(texts, n);
    moved_count = 0;
  }
  for (uint32_t c = 0; result && c < moved_count; c++) {
    uint32_t p = moved[c];
    uint32_t low = 0, high = kept;
    while (low < high) {
      uint32_t mid = low + (high - low) / 2;
      if (before(result[mid], p))
        low = mid + 1;
      else
        high = mid;
    }
    std::memmove(result + low + 1, result + low, (size_t)(kept - low) * 4);
    result[low] = p;
    kept++;
  }
  free_texts(&texts, 1);
  return result;
}

}  // namespace

uint32_t ipod_library_index_text_type(uint32_t sort_field) {
  switch (sort_field) {
    case 3: return 1;
    case 4: return 3;
    case 5: return 4;
    case 7: return 5;
    case 18: return 12;
    default: return 0;
  }
}

int ipod_library_index_sorts_by(uint32_t text_type) {
  for (uint32_t field : standard_fields)
    if (ipod_library_index_text_type(field) == text_type) return 1;
  return 0;
}

// Whether the positions name every one of n tracks once.
static bool names_every_track_once(const uint32_t *positions, uint32_t n) {
  unsigned char *seen = static_cast<unsigned char *>(ipod_memory_alloc((size_t)n / 8 + 1));
  if (!seen) return false;
  std::memset(seen, 0, (size_t)n / 8 + 1);
  bool once = true;
  for (uint32_t k = 0; once && k < n; k++) {
    uint32_t p = positions[k];
    once = p < n && !(seen[p / 8] >> (p % 8) & 1);
    if (once) seen[p / 8] |= (unsigned char)(1u << (p % 8));
  }
  ipod_memory_free(seen);
  return once;
}

void ipod_library_index_rebuild(ipod_atom root, ipod_atom_mhod_library_index_struct *index) {
  ipod_atom_list tracks = ipod_atom_mhbd_track_list(root);
  if (!tracks) return;
  uint32_t n = tracks->count;
  // An index whose texts no track changed is kept, and one where only a few
  // tracks changed has just those moved: sorting all tracks at every flush
  // would cost more than the rest of the flush together.
  uint32_t type = ipod_library_index_text_type(index->sort_field);
  bool whole = index->count == n && names_every_track_once(index->positions, n);
  if (whole && ipod_atom_mhbd_index_reusable(root, type)) return;
  const ipod_atom *changed = nullptr;
  uint32_t changed_count = 0;
  bool few_changed = ipod_atom_mhbd_changed_tracks(root, &changed, &changed_count) != 0;
  uint32_t *positions = static_cast<uint32_t *>(ipod_memory_alloc((size_t)n * 4 + 1));
  if (!positions) {
    ipod_error("ipod_atom_prepare_to_write_mhod(): Cannot allocate library index\n");
    return;
  }
  const uint32_t *cached = ipod_atom_mhbd_cached_index(root, index->sort_field);
  if (!cached && whole && few_changed) {
    uint32_t *moved = order_after_few_changes(tracks, index->positions, type, changed, changed_count);
    if (moved) ipod_atom_mhbd_cache_index(root, index->sort_field, moved);
    cached = ipod_atom_mhbd_cached_index(root, index->sort_field);
  }
  if (!cached && ipod_atom_mhbd_track_ids(root)) {
    // A whole write pass is under way: sort by all the usual fields that
    // can neither be kept nor have a few tracks moved at once, for this and
    // every later index of the pass.
    uint32_t fields[5], count = 0;
    for (uint32_t field : standard_fields)
      if (field == index->sort_field ||
          (!ipod_atom_mhbd_index_reusable(root, ipod_library_index_text_type(field)) && !few_changed))
        fields[count++] = field;
    uint32_t *sorted[5];
    sort_tracks(tracks, fields, count, sorted);
    for (uint32_t f = 0; f < count; f++)
      if (sorted[f]) ipod_atom_mhbd_cache_index(root, fields[f], sorted[f]);
    cached = ipod_atom_mhbd_cached_index(root, index->sort_field);
  }
  if (cached) {
    std::memcpy(positions, cached, (size_t)n * 4);
  } else {
    uint32_t *sorted = nullptr;
    sort_tracks(tracks, &index->sort_field, 1, &sorted);
    if (!sorted) {
      ipod_memory_free(positions);
      ipod_error("ipod_atom_prepare_to_write_mhod(): Cannot allocate library index\n");
      return;
    }
    std::memcpy(positions, sorted, (size_t)n * 4);
    ipod_atom_mhbd_cache_index(root, index->sort_field, sorted);
  }
  ipod_memory_free(index->positions);
  index->positions = positions;
  index->count = n;
}
