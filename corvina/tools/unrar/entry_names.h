// Which entry names of an archive the extractor writes: names that stay
// inside the target folder and that Windows and FAT can hold.
#pragma once

#include <string>
#include <vector>

namespace corvina::unrar {

// The entry's name as folders below the target (both separators count, as
// on Windows; "." parts are dropped), or empty when it is refused: an
// absolute name or one with a drive, a ".." part, or a part Windows and FAT
// cannot hold (a control character, one of : * ? " < > |, a trailing dot or
// blank, or a device name such as CON, NUL, COM1 or LPT1, with or without an
// extension).
// `why`, when given, gets the reason of a refusal.
std::vector<std::string> safeComponents(const std::string& name, std::string* why = nullptr);

// The name as it can be shown on one line: control characters as \xNN.
std::string printableName(const std::string& name);

}  // namespace corvina::unrar
