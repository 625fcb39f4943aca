#include "short_names.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <tuple>

#include "file_system.h"

namespace fs = std::filesystem;

namespace corvina::platform {
namespace {

const std::string kReplacedInAlias = "+,;=[]";

bool shortChar(unsigned char c) {
  return c > 32 && c < 127 && std::string("\"*/:<>?\\|.").find(static_cast<char>(c)) == std::string::npos &&
         kReplacedInAlias.find(static_cast<char>(c)) == std::string::npos;
}

// Upper case, blanks and dots dropped, '_' for what a short name cannot
// hold (a character outside ASCII counts once, whatever its UTF-8 length).
std::string aliasPart(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.') continue;
    if (c >= 0x80) {
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
      out += '_';
    } else if (shortChar(c)) {
      out += static_cast<char>(std::toupper(c));
    } else {
      out += '_';
    }
  }
  return out;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

struct Basis {
  std::string base;  // six characters
  std::string extension;
  bool operator<(const Basis& other) const {
    return std::tie(base, extension) < std::tie(other.base, other.extension);
  }
};

// Four hexadecimal digits from the whole long name (FNV-1a folded to 16 bits).
std::string hashDigits(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  static const char* kHex = "0123456789ABCDEF";
  uint16_t folded = static_cast<uint16_t>(hash ^ (hash >> 16));
  std::string digits;
  for (int shift = 12; shift >= 0; shift -= 4) digits += kHex[(folded >> shift) & 0xF];
  return digits;
}

// The first two characters of the name and four digits of its hash, as
// Windows forms the aliases of crowded folders. Windows numbers most aliases
// by the order the names were made in and keeps them on the disk; here
// nothing is kept, and numbering by the folder's other names would let an
// alias handed to a tool name another file once a name of the same start
// appears. The hash keeps each name's alias its own.
Basis basisOf(const std::string& name) {
  std::string trimmed = name.substr(std::min(name.find_first_not_of('.'), name.size()));
  size_t dot = trimmed.rfind('.');
  Basis basis;
  std::string base = aliasPart(dot == std::string::npos ? trimmed : trimmed.substr(0, dot));
  if (base.empty()) base = "_";
  basis.base = base.substr(0, 2) + hashDigits(name);
  basis.extension = dot == std::string::npos ? std::string() : aliasPart(trimmed.substr(dot + 1)).substr(0, 3);
  return basis;
}

}  // namespace

bool fitsShortName(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string::npos && extension.empty()) return false;
  auto allShort = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](unsigned char c) { return shortChar(c); });
  };
  return allShort(base) && allShort(extension);
}

std::map<std::string, std::string> shortAliases(const std::vector<std::string>& names) {
  std::vector<std::string> taken;
  std::map<Basis, std::vector<std::string>> groups;
  for (const std::string& name : names) {
    taken.push_back(lower(name));
    if (!fitsShortName(name)) groups[basisOf(name)].push_back(name);
  }
  std::map<std::string, std::string> aliases;
  for (auto& [basis, longNames] : groups) {
    std::sort(longNames.begin(), longNames.end(), [](const std::string& a, const std::string& b) {
      std::string la = lower(a), lb = lower(b);
      return la != lb ? la < lb : a < b;
    });
    int n = 0;
    for (const std::string& name : longNames) {
      std::string alias;
      do {
        std::string tail = "~" + std::to_string(++n);
        alias = basis.base.substr(0, 8 - tail.size()) + tail;
        if (!basis.extension.empty()) alias += "." + basis.extension;
      } while (std::find(taken.begin(), taken.end(), lower(alias)) != taken.end());
      aliases[name] = alias;
    }
  }
  return aliases;
}

std::string shortPathOf(const std::string& windowsPath) {
  // A file chosen on the host may have a name Windows could not hold; its
  // alias holds none of those characters.
  std::string host = resolveChosenHostPath(windowsPath);
  std::error_code ec;
  if (host.empty() || !fs::exists(host, ec)) return {};
  // Walk the resolved names from the drive's root down, replacing each long
  // one by its alias in its folder.
  std::string rootHost = resolveHostPath(windowsPath.substr(0, 2));
  fs::path relative = fs::path(host).lexically_relative(rootHost);
  std::string result = windowsPath.substr(0, 2);
  fs::path folder = rootHost;
  for (const fs::path& part : relative) {
    std::string name = part.string();
    if (name == "." || name.empty()) continue;
    std::string shortName = name;
    if (!fitsShortName(name)) {
      std::vector<std::string> siblings;
      for (const auto& entry : fs::directory_iterator(folder, ec)) siblings.push_back(entry.path().filename().string());
      auto aliases = shortAliases(siblings);
      auto found = aliases.find(name);
      if (found != aliases.end()) shortName = found->second;
    }
    result += "\\" + shortName;
    folder /= name;
  }
  if (result.size() == 2 || (windowsPath.size() > 2 && (windowsPath.back() == '\\' || windowsPath.back() == '/')))
    result += '\\';
  return result;
}

}  // namespace corvina::platform
