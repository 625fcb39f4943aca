/*
 * Points the management fixture variable at wmi.txt in the fixture's own temp folder, written
 * empty first, and unsets it on destruction.
 */
#include "testing/wmi_fixture.h"

#include <cstdlib>

#include "platform/management/management.h"

namespace corvina::testing {

WmiFixture::WmiFixture() {
  write("");
  setenv(management::kFixtureVariable, (folder_.path() / "wmi.txt").c_str(), 1);
}

WmiFixture::~WmiFixture() { unsetenv(management::kFixtureVariable); }

void WmiFixture::write(const std::string& text) { folder_.write("wmi.txt", text); }

}  // namespace corvina::testing
