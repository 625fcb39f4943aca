// Short (8.3) names, as Windows gives them to long names: an alias such as
// PROGRA~1 or MYSONG~2.MP3 for every name that does not fit eight characters,
// a dot and three, made from the folder's names alone so that it stays the
// same while the folder's names do.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvina::platform {

// True when the name needs no alias: 1 to 8 characters, optionally a dot and
// 1 to 3 more, no blank and only characters a short name may hold.
bool fitsShortName(const std::string& name);

// The aliases of the names of one folder: every name that does not fit gets
// one. The alias is the name upper-cased, without blanks and dots (and with
// '_' for + , ; = [ ] and for characters outside ASCII), cut to six
// characters, then "~N" and the first three characters of the last
// extension. Names that share the same first six characters and extension
// are numbered 1, 2, ... in the order of their long names (case-blind), an
// alias that another name of the folder already bears being skipped.
std::map<std::string, std::string> shortAliases(const std::vector<std::string>& names);

// The short form of a Windows path whose names all exist ("C:\PROGRA~1\A.TXT"
// for "C:\Program Files\a.txt"); empty when the path does not exist.
std::string shortPathOf(const std::string& windowsPath);

}  // namespace corvina::platform
