/*
 * Text helpers for the interpreter: case conversion, trimming, quote removal, splitting script
 * text into lines and command lines into words, and finding a label. They keep no state;
 * scriptLines converts the bytes from Windows-1252 before splitting.
 */
#include "batch_reader.h"

#include <algorithm>
#include <cctype>

#include "platform/text_file.h"

namespace corvina::batch {

std::string upper(std::string text) {
  // Characters pass through as unsigned char so bytes above 127 are valid input to toupper.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

std::string trim(const std::string& text) {
  std::string left = trimLeft(text);
  while (!left.empty() && isBlank(left.back())) left.pop_back();
  return left;
}

// A lone opening quote is dropped as well, so a text that is just one quote gives an empty string.
std::string unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '"') return text.substr(1);
  return text;
}

// Splits at LF and drops one CR before it; a final newline adds no empty line, so "a\r\nb\n" gives
// {"a", "b"} and empty text gives none.
std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> scriptLines(const std::string& bytes) { return textLines(platform::fromWindows1252(bytes)); }

std::vector<std::string> splitKeepingQuotes(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  bool quoted = false;
  for (char c : text) {
    // Quotes stay in the pieces and blanks inside them do not split: "a b" c gives two pieces, the
    // first still quoted.
    if (c == '"') quoted = !quoted;
    if (!quoted && isBlank(c)) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::pair<std::string, std::string> splitCommand(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && !isBlank(line[end]) && line[end] != '"') ++end;
  size_t dot = line.find_first_of(".\\/", 0);
  if (dot != std::string::npos && dot > 0 && dot < end) {
    std::string word = lower(line.substr(0, dot));
    if (word == "echo" || word == "cd" || word == "chdir") end = dot;
  }
  std::string rest = line.substr(end);
  // Only one separating blank is removed, so echo keeps any further spaces.
  if (!rest.empty() && isBlank(rest[0])) rest = rest.substr(1);
  return {line.substr(0, end), rest};
}

size_t lineAfterLabel(const std::vector<std::string>& lines, const std::string& name) {
  const std::string wanted = lower(name);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = trimLeft(lines[i]);
    if (line.empty() || line[0] != ':') continue;
    std::string label = trimLeft(line.substr(1));
    // Labels match case-insensitively on their first word; the result is the index of the line
    // after the label, or npos when none matches.
    if (lower(label.substr(0, label.find_first_of(" \t"))) == wanted) return i + 1;
  }
  return std::string::npos;
}

}  // namespace corvina::batch
