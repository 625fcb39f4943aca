/*
 * Expands a batch line before it runs. expandLine walks the line once, copying plain characters
 * and replacing each % sequence with an argument, a literal % or a value from the variable
 * callback. substituteLoopVariable swaps each occurrence of a loop variable for the current token.
 */
#include "batch_expansion.h"

#include <cctype>

#include "batch_reader.h"

namespace corvina::batch {

std::string expandLine(const std::string& line, const std::vector<std::string>& arguments,
                       const std::function<std::string(const std::string&)>& variable) {
  auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone % at the end disappears
    char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (isDigit(next)) {
      // Only one digit is read, so "%12" gives argument 1 followed by "2"; an index past the
      // arguments adds nothing.
      size_t n = static_cast<size_t>(next - '0');
      if (n < arguments.size()) out += arguments[n];
      ++i;
    } else if (next == '~' && i + 2 < line.size() && isDigit(line[i + 2])) {
      size_t n = static_cast<size_t>(line[i + 2] - '0');
      if (n < arguments.size()) out += unquote(arguments[n]);
      i += 2;
    } else if (next == '*') {
      // %* starts at argument 1, skipping %0, and joins with single spaces: {"x.bat","a","b"}
      // gives "a b".
      for (size_t n = 1; n < arguments.size(); ++n) out += (n > 1 ? " " : "") + arguments[n];
      ++i;
    } else {
      size_t close = line.find('%', i + 1);
      // Only the % itself is dropped and the text after it is still copied, so "a%b" becomes "ab".
      if (close == std::string::npos) continue;  // the lone % is dropped
      out += variable(line.substr(i + 1, close - i - 1));
      i = close;
    }
  }
  return out;
}

std::string substituteLoopVariable(const std::string& body, const std::string& variableName,
                                   const std::string& token) {
  std::string command;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body.compare(i, variableName.size(), variableName) == 0) {
      command += token;
      i += variableName.size() - 1;
    } else {
      command += body[i];
    }
  }
  return command;
}

}  // namespace corvina::batch
