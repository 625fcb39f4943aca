#include "batch_text.h"

#include "platform/short_names.h"
#include "platform/text_file.h"

namespace brannock {
namespace {

// The batch file is Windows-1252 text: a folder whose path holds characters
// the code page lacks is named by its short (8.3) path, which has none.
std::string writablePath(const std::string& folder) {
  namespace platform = corvina::platform;
  if (platform::fromWindows1252(platform::toWindows1252(folder)) == folder) return folder;
  std::string shortPath = platform::shortPathOf(folder);
  return shortPath.empty() ? folder : shortPath;
}

}  // namespace

std::string batchText(const std::string& path, const std::string& pluginFolder) {
  const std::string Q = "\"", P = path, F = writablePath(pluginFolder), nl = "\r\n";
  // Where the drive or its Modules folder cannot be reached, nothing runs:
  // a batch that went on would unpack and delete archives of another folder.
  const std::string stopOnFailure = "if errorlevel 1 goto :eof" + nl;
  std::string text;
  text += "@REM ------- BEGIN EXTRACT ----------------" + nl;
  text += "@setlocal" + nl;
  text += "@echo off" + nl;
  text += "set path=" + Q + F + "\\DecompressionFiles\\" + Q + ";%path%" + nl;
  text += P + nl;
  text += stopOnFailure;
  text += "cd Modules" + nl;
  text += stopOnFailure;
  // Whole lines: an archive's name may hold blanks.
  text += "for /F \"delims=\" %%i in ('dir /s/b *.rar') do call :do_extract " + Q + "%%i" + Q + nl;
  text += "goto :eof" + nl;
  text += ": do_extract" + nl;
  text += "echo %1" + nl;
  text += "unrar x %1 /y" + nl;
  // An archive that was not unpacked whole is kept.
  text += stopOnFailure;
  text += "del %1" + nl;
  // The move joins two drive paths and so fails on every archive; it is
  // kept as it is, and the extracted files stay where UnRAR put them.
  text += "move " + P + "\\Modules\\%~1.extractedIPL " + P + "\\Modules\\%1" + nl;
  text += "popd" + nl;
  text += "Rem ------- END EXTRACE ------------------" + nl;
  return text;
}

std::string startScriptText() { return "mv /mnt/Modules/* /usr/lib/\r\nrm /mnt/start\r\n"; }

}  // namespace brannock
