// Numbers typed by people into loader.cfg and the colour fields: read the
// way BASIC's Val reads them, so "12abc" is 12 and "abc" is 0, and kept
// inside the range the caller can use.
#pragma once

#include <string>

namespace corvina {

// The number at the start of the text (leading blanks skipped, an optional
// sign, digits, an optional fraction); 0 when there is none.
double numberValue(const std::string& text);

// The integer part (rounded down) of numberValue, clamped to [low, high].
int integerPart(const std::string& text, int low, int high);

// A colour component: the integer part clamped to 0..255.
inline int colorComponent(const std::string& text) { return integerPart(text, 0, 255); }

}  // namespace corvina
