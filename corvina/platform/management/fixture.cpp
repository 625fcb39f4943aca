/*
 * Parses the fixture text line by line into instances of classes and a map of disk images. A
 * "[disks]" header switches to disk lines, and any other "[Name]" header opens a new instance that
 * takes the property lines after it. loadFixture reads the file in binary and prefixes any parse
 * error with the file's path.
 */
#include "fixture.h"

#include <fstream>
#include <sstream>

namespace corvina::management {
namespace {

constexpr const char* kDisksSection = "disks";
constexpr const char* kDrivePrefix = "PHYSICALDRIVE";

// The n of "PHYSICALDRIVE<n>", or -1 when the name is not of that form.
int driveNumber(const std::string& name) {
  const std::string prefix = kDrivePrefix;
  // The name must be longer than the prefix, so "PHYSICALDRIVE" alone gives -1. At most six digits
  // keep std::stoi from overflowing, and "PHYSICALDRIVE07" gives 7.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  std::string digits = name.substr(prefix.size());
  if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

}  // namespace

std::vector<Instance> Fixture::instancesOf(const std::string& className) const {
  std::vector<Instance> found;
  for (const Instance& instance : instances)
    if (instance.className == className) found.push_back(instance);
  return found;
}

Fixture parseFixture(const std::string& text, const std::filesystem::path& baseFolder) {
  Fixture fixture;
  std::istringstream lines(text);
  std::string line;
  bool inDisks = false;
  bool inInstance = false;
  // Every line is counted, skipped lines included, so an error names the line as it stands in the
  // file.
  for (int number = 1; std::getline(lines, line); ++number) {
    // A trailing carriage return from CRLF text is removed before any check.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& why) {
      throw FixtureError("line " + std::to_string(number) + ": " + why + ": " + line);
    };
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      // "[]" is refused, because it is shorter than 3 characters.
      if (line.back() != ']' || line.size() < 3) fail("a section name is written [Name]");
      std::string section = line.substr(1, line.size() - 2);
      inDisks = section == kDisksSection;
      inInstance = !inDisks;
      // A repeated class name opens a second instance. A repeated [disks] section adds to the same
      // map, where a later line for the same drive replaces the earlier one.
      if (inInstance) fixture.instances.push_back(Instance{section, {}});
      continue;
    }
    auto equals = line.find('=');
    // Without '=' the whole line is the name.
    std::string name = line.substr(0, equals);
    if (name.empty()) fail("a property needs a name");
    if (inDisks) {
      int drive = driveNumber(name);
      if (drive < 0 || equals == std::string::npos || equals + 1 == line.size())
        fail("a disk line is PHYSICALDRIVE<n>=PATH");
      std::filesystem::path image = line.substr(equals + 1);
      fixture.disks[drive] = image.is_absolute() ? image : baseFolder / image;
    } else if (inInstance) {
      Property property{name, std::nullopt};
      // "Name" alone gives a Null value, while "Name=" gives an empty string.
      if (equals != std::string::npos) property.value = line.substr(equals + 1);
      fixture.instances.back().properties.push_back(property);
    } else {
      fail("a property before any [Class] line");
    }
  }
  return fixture;
}

Fixture loadFixture(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FixtureError("cannot read " + file.string());
  std::ostringstream text;
  // The file was opened in binary, so its CR bytes reach parseFixture and are stripped there.
  text << in.rdbuf();
  try {
    return parseFixture(text.str(), file.parent_path());
  } catch (const FixtureError& error) {
    throw FixtureError(file.string() + ", " + error.what());
  }
}

}  // namespace corvina::management
