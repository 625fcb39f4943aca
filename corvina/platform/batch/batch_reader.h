// Reading a batch file: its lines, the words of a command line and the
// labels that goto and call look for. The interpreter, its expansion and its
// commands share these rules of the text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvina::batch {

std::string upper(std::string text);
std::string lower(std::string text);
bool isBlank(char c);
std::string trimLeft(const std::string& text);
std::string trim(const std::string& text);
// Drops the enclosing double quotes (or a lone opening one).
std::string unquote(const std::string& text);

// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> textLines(const std::string& text);
// The lines of a batch file's bytes (Windows-1252), in UTF-8.
std::vector<std::string> scriptLines(const std::string& bytes);

// Splits at blanks outside double quotes; the quotes stay in the pieces, as
// the system's interpreter keeps them in %1.
std::vector<std::string> splitKeepingQuotes(const std::string& text);

// The command word and the rest of a command line ("echo." and "cd.." have
// their argument glued to the word).
std::pair<std::string, std::string> splitCommand(const std::string& line);

// The index of the line after the label `name` (without its colon, compared
// without case), or npos when the script has no such label.
size_t lineAfterLabel(const std::vector<std::string>& lines, const std::string& name);

}  // namespace corvina::batch
