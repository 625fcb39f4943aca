// The ID3v1 genre list (148 names) and the "(n)" references of ID3v2 genre
// frames.
#pragma once

#include <cstdint>
#include <string>

namespace corvina::music {

// The name of genre 0 ... 147; empty text for any other number.
std::string genreName(int64_t number);

// Resolves a "(n)" reference: the text between the first "(" and the first
// ")" that follows it, as a genre number, or "RX" (Remix) or "CR" (Cover).
// Any other text is returned unchanged.
std::string parseGenre(const std::string& text);

}  // namespace corvina::music
