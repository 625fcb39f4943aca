#include "entry_names.h"

#include <cctype>
#include <cstdio>

namespace corvina::unrar {
namespace {

bool isDeviceName(const std::string& part) {
  std::string base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

bool windowsMayHold(const std::string& part) {
  for (unsigned char c : part)
    if (c < 0x20 || std::string(":*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return false;
  if (part.back() == '.' || part.back() == ' ') return false;
  return !isDeviceName(part);
}

}  // namespace

std::vector<std::string> safeComponents(const std::string& name) {
  std::vector<std::string> parts;
  if (name.empty() || name[0] == '/' || name[0] == '\\') return {};
  std::string part;
  bool refused = false;
  auto flush = [&] {
    if (part == "..")
      refused = true;
    else if (!part.empty() && part != ".") {
      if (!windowsMayHold(part)) refused = true;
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
  if (refused) return {};
  return parts;
}

std::string printableName(const std::string& name) {
  std::string shown;
  for (unsigned char c : name) {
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
