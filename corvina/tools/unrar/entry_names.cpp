/*
 * Splits an archive entry's name into folder parts and refuses names that would leave the target
 * folder or that Windows cannot store. safeComponents walks the name, cutting it at either
 * separator, and passes each kept part to windowsMayHold, which uses isDeviceName for reserved
 * names. Parts are still collected after a refusal; the result is emptied at the end whenever a
 * reason was set. printableName stands apart and escapes control characters for one-line output.
 */
#include "entry_names.h"

#include <cctype>
#include <cstdio>

namespace corvina::unrar {
namespace {

bool isDeviceName(const std::string& part) {
  // Only the text before the first dot counts, blanks at its end dropped and upper-cased, so
  // "nul.tar.gz" and "Con.txt" both match.
  std::string base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // COM and LPT count only with one digit from 1 to 9: "COM1" matches, "COM0" and "COM10" do not.
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

bool windowsMayHold(const std::string& part) {
  for (unsigned char c : part)
    if (c < 0x20 || std::string(":*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return false;
  // flush passes only non-empty parts, so back() always has a character to read.
  if (part.back() == '.' || part.back() == ' ') return false;
  return !isDeviceName(part);
}

}  // namespace

std::vector<std::string> safeComponents(const std::string& name, std::string* why) {
  const char* const kOutside = "it would be written outside the target folder";
  std::vector<std::string> parts;
  std::string reason;
  // A leading separator or a colon as second character, as in "C:x", marks the name as absolute;
  // an empty name is refused the same way.
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) reason = kOutside;
  std::string part;
  auto flush = [&] {
    // ".." sets the outside reason even over an earlier one, while "." and the empty parts between
    // doubled separators are dropped.
    if (part == "..")
      reason = kOutside;
    else if (!part.empty() && part != ".") {
      // Only the first name reason is kept.
      if (reason.empty() && !windowsMayHold(part)) reason = "Windows cannot hold its name";
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : name) {
    if (c == '/' || c == '\\')
      flush();
    else
      part += c;
  }
  flush();
  // A name of only "." parts and separators, such as "./.", leaves no parts and is refused as
  // outside.
  if (reason.empty() && parts.empty()) reason = kOutside;
  // On success `why` is set to empty.
  if (why) *why = reason;
  if (!reason.empty()) return {};
  return parts;
}

std::string printableName(const std::string& name) {
  std::string shown;
  for (unsigned char c : name) {
    // DEL is escaped along with the control characters; a tab, for example, becomes \x09.
    if (c < 0x20 || c == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      shown += code;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace corvina::unrar
