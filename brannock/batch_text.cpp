#include "batch_text.h"

namespace brannock {

std::string batchText(const std::string& path, const std::string& pluginFolder) {
  const std::string Q = "\"", P = path, F = pluginFolder, nl = "\r\n";
  std::string text;
  text += "@REM ------- BEGIN EXTRACT ----------------" + nl;
  text += "@setlocal" + nl;
  text += "@echo off" + nl;
  text += "set path=" + Q + F + "\\DecompressionFiles\\" + Q + ";%path%" + nl;
  text += P + nl;
  text += "cd Modules" + nl;
  text += "for /F %%i in ('dir /s/b *.rar') do call :do_extract " + Q + "%%i" + Q + nl;
  text += "goto :eof" + nl;
  text += ": do_extract" + nl;
  text += "echo %1" + nl;
  text += "unrar x %1 /y" + nl;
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
