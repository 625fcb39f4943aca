// The library indexes written for a database read from a file (texts still
// in the file image) and for one built in memory agree with a plain ordinal
// sort of the texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "atom_bytes.h"
#include "device_fixture.h"
#include "ipod.h"
#include "ipod_atom_kind.h"
#include "ipod_atom_mhbd.h"
#include "ipod_atom_mhod.h"
#include "ipod_atom_mhyp.h"

namespace {

std::vector<uint16_t> units_of(const std::string &utf8) {
  size_t n = 0;
  uint16_t *u = ipod_string_utf16_from_utf8(utf8.c_str(), &n);
  std::vector<uint16_t> r(u, u + ipod_string_utf8_to_utf16(utf8.c_str(), u, n));
  ipod_memory_free(u);
  return r;
}

// The expected order: by text (a missing text as "~~~~~"), then track order.
std::vector<uint32_t> reference(const std::vector<std::pair<bool, std::string>> &texts) {
  std::vector<uint32_t> order(texts.size());
  for (uint32_t i = 0; i < order.size(); i++) order[i] = i;
  auto key = [&](uint32_t i) { return texts[i].first ? units_of(texts[i].second) : units_of("~~~~~"); };
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    auto x = key(a), y = key(b);
    return ipod_string_compare_utf16(x.data(), x.size(), y.data(), y.size()) < 0;
  });
  return order;
}

// The library index sorted by a field in the master playlist of a database.
ipod_atom_mhod_library_index_struct *index_of(ipod_atom root, uint32_t field) {
  auto *master =
      static_cast<ipod_atom_mhyp_struct *>(ipod_atom_list_get(ipod_atom_mhbd_playlist_list(root), 0)->data);
  for (uint32_t k = 0; k < master->data_objects->count; k++) {
    auto *o = static_cast<ipod_atom_mhod_struct *>(master->data_objects->items[k]->data);
    if (o->type == 52 && o->body.library_index.sort_field == field) return &o->body.library_index;
  }
  return nullptr;
}

std::vector<uint32_t> positions_of(const std::string &database, uint32_t field) {
  ipod_atom root = read_atom(read_file(database), 0);
  std::vector<uint32_t> positions;
  if (auto *index = root ? index_of(root, field) : nullptr)
    positions.assign(index->positions, index->positions + index->count);
  if (root) ipod_atom_free(root);
  return positions;
}

// Rewrites the file with the index of a field changed.
void change_index(const std::string &database, uint32_t field, void (*change)(uint32_t *positions)) {
  ipod_atom root = read_atom(read_file(database), 0);
  change(index_of(root, field)->positions);
  write_file(database, write_atom(root, 0));
  ipod_atom_free(root);
}

void change_track(const std::string &root, void (*change)(ipod_t ipod)) {
  ipod_t ipod = ipod_new(root.c_str());
  change(ipod);
  ASSERT_EQ(ipod_flush(ipod), 0);
  ipod_free(ipod);
}

}  // namespace

TEST(LibraryIndex, AgreesWithAPlainSortForFileAndMemoryTexts) {
  DeviceFolder folder;
  ErrorCapture quiet;
  const char *pieces[] = {"a", "A", "\xc3\xa9", "Z", "\xe6\x97\xa5", "ab", " ", "~", "~~~~~"};
  std::mt19937 random(5);
  const int types[5] = {IPOD_TITLE, IPOD_ALBUM, IPOD_ARTIST, IPOD_GENRE, IPOD_COMPOSER};
  std::vector<std::pair<bool, std::string>> texts[5];
  auto random_text = [&](int f) {
    std::string text;
    for (unsigned k = random() % (f == 0 ? 6 : 2); k-- > 0;) text += pieces[random() % 9];
    return text;
  };
  ipod_t ipod = ipod_new(folder.root().c_str());
  for (int i = 0; i < 300; i++) {
    ipod_track_t t = ipod_track_add(ipod);
    for (int f = 0; f < 5; f++) {
      bool present = random() % 7 != 0;
      std::string text = random_text(f);
      if (present) ipod_track_set_text(t, types[f], text.c_str());
      texts[f].emplace_back(present, text);
    }
    ipod_track_free(t);
  }
  // Sorted from memory; read back with nothing sorted changed; with the
  // texts of a few tracks changed (they are moved); with those of many.
  for (int changed_tracks : {-1, 0, 5, 40}) {
    SCOPED_TRACE(changed_tracks);
    if (changed_tracks >= 0) {
      ipod_free(ipod);
      ipod = ipod_new(folder.root().c_str());
      ipod_track_t t = ipod_track_get_by_index(ipod, 0);
      ipod_track_set_attribute(t, IPOD_TRACK_RATING, 20);
      ipod_track_free(t);
    }
    for (int c = 0; c < changed_tracks; c++) {
      int i = (int)(random() % 300), f = (int)(random() % 5);
      ipod_track_t t = ipod_track_get_by_index(ipod, i);
      texts[f][i] = {true, random_text(f)};
      ipod_track_set_text(t, types[f], texts[f][i].second.c_str());
      ipod_track_free(t);
    }
    ASSERT_EQ(ipod_flush(ipod), 0);
    const uint32_t fields[5] = {3, 4, 5, 7, 18};
    for (int f = 0; f < 5; f++) {
      SCOPED_TRACE(fields[f]);
      EXPECT_EQ(positions_of(folder.database(), fields[f]), reference(texts[f]));
    }
  }
  ipod_free(ipod);
}

// A flush sorts again only the indexes whose texts changed; the others are
// kept as read, unless they do not name every track once.
TEST(LibraryIndex, OnlyIndexesWhoseTextsChangedAreSortedAgain) {
  DeviceFolder folder;
  ErrorCapture quiet;
  change_track(folder.root(), [](ipod_t ipod) {
    for (const char *title : {"c", "a", "b"}) {
      ipod_track_t t = ipod_track_add(ipod);
      ipod_track_set_text(t, IPOD_TITLE, title);
      ipod_track_set_text(t, IPOD_ALBUM, title);
      ipod_track_free(t);
    }
  });
  const std::vector<uint32_t> sorted{1, 2, 0};
  ASSERT_EQ(positions_of(folder.database(), 4), sorted);
  // An album index in the file that is out of order is left alone by a
  // change of a title...
  change_index(folder.database(), 4, [](uint32_t *p) { std::swap(p[0], p[1]); });
  const std::vector<uint32_t> kept{2, 1, 0};
  change_track(folder.root(), [](ipod_t ipod) {
    ipod_track_t t = ipod_track_get_by_index(ipod, 0);
    ipod_track_set_text(t, IPOD_TITLE, "0");
    ipod_track_free(t);
  });
  EXPECT_EQ(positions_of(folder.database(), 3), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(positions_of(folder.database(), 4), kept);
  // ...and sorted again by a change of an album, also of a track other
  // than those out of order: the changed track is not just moved into an
  // index in another order (as another program may write it),
  change_track(folder.root(), [](ipod_t ipod) {
    ipod_track_t t = ipod_track_get_by_index(ipod, 0);
    ipod_track_set_text(t, IPOD_ALBUM, "d");
    ipod_track_free(t);
  });
  EXPECT_EQ(positions_of(folder.database(), 4), sorted);
  // while one in this library's order has it moved to its place,
  change_track(folder.root(), [](ipod_t ipod) {
    ipod_track_t t = ipod_track_get_by_index(ipod, 0);
    ipod_track_set_text(t, IPOD_ALBUM, "a");
    ipod_track_free(t);
  });
  EXPECT_EQ(positions_of(folder.database(), 4), (std::vector<uint32_t>{0, 1, 2}));
  change_track(folder.root(), [](ipod_t ipod) {
    ipod_track_t t = ipod_track_get_by_index(ipod, 0);
    ipod_track_set_text(t, IPOD_ALBUM, "c");
    ipod_track_free(t);
  });
  EXPECT_EQ(positions_of(folder.database(), 4), sorted);
  // by a track that comes or goes,
  change_index(folder.database(), 4, [](uint32_t *p) { std::swap(p[0], p[1]); });
  change_track(folder.root(), [](ipod_t ipod) { ipod_track_free(ipod_track_add(ipod)); });
  EXPECT_EQ(positions_of(folder.database(), 4), (std::vector<uint32_t>{1, 2, 0, 3}));
  // and when it does not name every track once.
  change_index(folder.database(), 4, [](uint32_t *p) { p[0] = p[1]; });
  change_track(folder.root(), [](ipod_t ipod) {
    ipod_track_t t = ipod_track_get_by_index(ipod, 0);
    ipod_track_set_text(t, IPOD_TITLE, "d");
    ipod_track_free(t);
  });
  EXPECT_EQ(positions_of(folder.database(), 4), (std::vector<uint32_t>{1, 2, 0, 3}));
}
