// Puts a management-service fixture file in place for one test (through
// CORVINA_WMI_FIXTURE) and takes it away afterwards. It starts empty: a
// service that knows no class, so no test asks the real host.
#pragma once

#include <string>

#include "testing/temp_folder.h"

namespace corvina::testing {

class WmiFixture {
 public:
  WmiFixture();
  ~WmiFixture();
  WmiFixture(const WmiFixture&) = delete;
  WmiFixture& operator=(const WmiFixture&) = delete;

  // Replaces the fixture's text (format in platform/management/management.h).
  void write(const std::string& text);
  // The fixture's folder: relative disk image paths are taken from here.
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TempFolder folder_;
};

}  // namespace corvina::testing
