// The fixture file that stands in for the host's management service (its
// format is described in management.h).
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "management.h"

namespace corvina::management {

class FixtureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Fixture {
  std::vector<Instance> instances;  // of every class, in file order
  std::map<int, std::filesystem::path> disks;  // PHYSICALDRIVE<n> -> image

  std::vector<Instance> instancesOf(const std::string& className) const;
};

// Throws FixtureError naming the line of the first malformed line. Relative
// disk paths are taken relative to baseFolder.
Fixture parseFixture(const std::string& text, const std::filesystem::path& baseFolder);

// Reads and parses a fixture file; throws FixtureError when it cannot be read.
Fixture loadFixture(const std::filesystem::path& file);

}  // namespace corvina::management
