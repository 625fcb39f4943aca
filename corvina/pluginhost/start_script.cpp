#include "start_script.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/file_system.h"

namespace corvina {

void writeTextRecord(const std::string& windowsPath, const std::string& text) {
  std::string host = platform::resolveHostPath(windowsPath);
  if (host.empty()) throw platform::FileSystemError("Path not found");
  // Written next to the file and renamed over it, so a failed write never
  // leaves half a file.
  std::string temporary = host + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text << "\r\n";
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      throw platform::FileSystemError("Path/File access error");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, host, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    throw platform::FileSystemError("Permission denied");
  }
}

void writeStartScript(const std::string& ipodDrive, const std::string& composedText) {
  writeTextRecord(ipodDrive + "\\start", composedText);
}

}  // namespace corvina
