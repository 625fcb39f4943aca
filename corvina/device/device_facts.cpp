/*
 * Parses the property rows of the iPod's disk into DeviceFacts and renders them. applyPropertyRow
 * picks a field by the row's name. leadingNumber parses Size and Partitions, and
 * diskNumberFromName parses Name. summaryText formats the facts through shownDiskNumber.
 */
#include "device_facts.h"

#include <cctype>
#include <charconv>

namespace corvina {
namespace {

// The leading whole number of a text (blanks before it allowed); 0 when the
// text does not start with one.
uint64_t leadingNumber(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  uint64_t number = 0;
  // from_chars stops at the first non-digit, so "  512 bytes" gives 512; a sign, no digit at all,
  // or an out-of-range value leaves number at 0.
  std::from_chars(text.data() + start, text.data() + text.size(), number);
  return number;
}

}  // namespace

int16_t diskNumberFromName(const std::string& name) {
  size_t start = name.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  size_t digits = name.size() - start;
  // At most four digits keeps stoi within int16_t; "PHYSICALDRIVE10" walks back over two digits
  // and gives 10.
  if (digits == 0 || digits > 4) return kNoDiskNumber;
  return static_cast<int16_t>(std::stoi(name.substr(start)));
}

void applyPropertyRow(DeviceFacts& facts, const std::string& name, const std::string& value) {
  if (name == "Name")
    facts.diskNumber = diskNumberFromName(value);
  else if (name == "Size")
    facts.size = leadingNumber(value);
  else if (name == "SerialNumber")
    facts.serial = value;
  else if (name == "Partitions")
    facts.ipodLinuxInstalled = leadingNumber(value) >= 2;
}

int shownDiskNumber(int16_t diskNumber) { return diskNumber == kNoDiskNumber ? 0 : diskNumber; }

std::string summaryText(const DeviceFacts& facts) {
  return "Drive Location: " + std::to_string(shownDiskNumber(facts.diskNumber)) + "\r\n" +
         "Hard Drive Size: " + std::to_string(facts.size) + "\r\n" +
         "Serial Number: " + facts.serial + "\r\n" +
         (facts.ipodLinuxInstalled ? "iPodLinux is installed" : "iPodLinux is not installed") + "\r\n" +
         (facts.rockboxInstalled ? "Rockbox is installed" : "Rockbox is not installed") + "\r\n";
}

}  // namespace corvina
