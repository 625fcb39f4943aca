#include "start_script.h"

#include "platform/file_system.h"
#include "platform/text_file.h"

namespace corvina {

void writeTextRecord(const std::string& windowsPath, const std::string& text) {
  // The file is replaced through a temporary one, so a failed write keeps
  // the old file whole.
  std::string error;
  if (!platform::writeTextFile(windowsPath, text + "\r\n", &error)) throw platform::FileSystemError(error);
}

void writeStartScript(const std::string& ipodDrive, const std::string& composedText) {
  writeTextRecord(ipodDrive + "\\start", composedText);
}

}  // namespace corvina
