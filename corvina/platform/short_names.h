// Short (8.3) names, as Windows gives them to long names: an alias of eight
// characters at most, a dot and three (MY3A7F~1.MP3), for every name that
// does not fit that form.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvina::platform {

// True when the name needs no alias: 1 to 8 characters, optionally a dot and
// 1 to 3 more, no blank and only characters a short name may hold.
bool fitsShortName(const std::string& name);

// The aliases of the names of one folder: every name that does not fit gets
// one. The alias is the first two characters of the name (upper-cased,
// without blanks and dots, '_' for + , ; = [ ] and for characters outside
// ASCII), four hexadecimal digits of a hash of the whole name, "~1" and the
// first three characters of the last extension, the form Windows uses in
// crowded folders. It depends on the name alone, so a short path handed to
// a tool keeps naming the same file while other files come and go. Should
// two names of a folder meet on one alias, they take ~1, ~2, ... in the order
// of their long names (case-blind), an alias that another name of the folder
// bears being skipped.
std::map<std::string, std::string> shortAliases(const std::vector<std::string>& names);

// The short form of a Windows path whose names all exist ("C:\PR1C2D~1\a.txt"
// for "C:\Program Files\a.txt"); empty when the path does not exist.
std::string shortPathOf(const std::string& windowsPath);

}  // namespace corvina::platform
