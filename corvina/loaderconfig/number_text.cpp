/*
 * Reads a number from the start of free text by hand, stopping at the first character that does
 * not fit. integerPart floors that value and clamps it into the caller's range.
 */
#include "number_text.h"

#include <cmath>
#include <cstddef>

namespace corvina {

double numberValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  // Digits build up left to right: "12abc" gives 1, then 12, and stops at 'a'.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    // Each fraction digit is weighted by a scale that shrinks tenfold: "-3.25" gives 3 + 0.2 +
    // 0.05, and the sign then makes it -3.25. No exponent is read, so "1e2" is 1.
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  return sign * value;
}

int integerPart(const std::string& text, int low, int high) {
  // floor rounds toward minus infinity, so "-1.5" becomes -2 before it is clamped.
  double value = std::floor(numberValue(text));
  if (value < low) return low;
  if (value > high) return high;
  return static_cast<int>(value);
}

}  // namespace corvina
