// The device's one-shot start script, ipodDrive + "\start": every writer
// replaces the whole file; the write adds one CR LF after the composed text.
#pragma once

#include <string>

namespace corvina {

// Throws platform::FileSystemError when the file cannot be written.
void writeStartScript(const std::string& ipodDrive, const std::string& composedText);

// Writes `text` plus CR LF as the whole file (the system's single-record
// write of a text file), replacing it.
void writeTextRecord(const std::string& windowsPath, const std::string& text);

}  // namespace corvina
