// Text files as the program's files on the device are kept: single-byte
// Windows-1252 on disk, UTF-8 inside the program. Line ends are left as they
// are: callers write "\r\n" themselves.
#pragma once

#include <optional>
#include <string>

namespace corvina::platform {

// Windows-1252 bytes -> UTF-8. The five bytes the code page leaves undefined
// become the control characters of the same number, so they come back
// unchanged through toWindows1252.
std::string fromWindows1252(const std::string& bytes);
// UTF-8 -> Windows-1252. A character the code page lacks, or a byte that is
// no valid UTF-8, becomes '?'.
std::string toWindows1252(const std::string& utf8);

// The file's text in UTF-8; nullopt when it is missing or unreadable.
std::optional<std::string> readTextFile(const std::string& windowsPath);

// Replaces the file's content (or makes the file) with the text in
// Windows-1252. The bytes go to a temporary file beside the target, which is
// flushed to the disk and renamed over the target, so an interruption leaves
// either the old or the new file. On failure the temporary file is removed,
// the old file is kept, and the error text tells why.
bool writeTextFile(const std::string& windowsPath, const std::string& utf8Text, std::string* error = nullptr);

// The same replacement for bytes written as they are.
bool writeFileReplacing(const std::string& windowsPath, const std::string& bytes, std::string* error = nullptr);

}  // namespace corvina::platform
