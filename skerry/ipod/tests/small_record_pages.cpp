// The databases of these tests are small; they are read into record pages
// all the same (the library takes pages for large databases only), so that
// the page code runs with every kind of atom, under the sanitizers too.
#include "ipod_record_pages.h"

[[maybe_unused]] static const bool small_databases_in_record_pages = [] {
  ipod_record_pages_set_policy(0, 0);
  return true;
}();
