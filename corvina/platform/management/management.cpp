#include "management.h"

#include <cstdlib>
#include <iostream>

#include "fixture.h"
#include "linux_host.h"

namespace corvina::management {
namespace {

// The fixture named by the environment, or nullopt when none is named. A
// fixture that cannot be used stands for an empty service; it is reported
// once, not at each of the many questions a scan asks.
std::optional<Fixture> environmentFixture() {
  const char* file = std::getenv(kFixtureVariable);
  if (!file || !*file) return std::nullopt;
  try {
    return loadFixture(file);
  } catch (const FixtureError& error) {
    static std::string lastReported;
    if (lastReported != error.what()) std::cerr << kFixtureVariable << ": " << error.what() << '\n';
    lastReported = error.what();
    return Fixture{};
  }
}

}  // namespace

std::optional<std::string> Instance::value(const std::string& name) const {
  for (const Property& property : properties)
    if (property.name == name) return property.value;
  return std::nullopt;
}

std::vector<Instance> instancesOf(const std::string& className) {
  if (auto fixture = environmentFixture()) return fixture->instancesOf(className);
  return LinuxHost().instancesOf(className);
}

std::optional<std::string> physicalDriveHostPath(int n) {
  if (auto fixture = environmentFixture()) {
    auto disk = fixture->disks.find(n);
    if (disk == fixture->disks.end()) return std::nullopt;
    return disk->second.string();
  }
  return LinuxHost().devicePath(n);
}

}  // namespace corvina::management
