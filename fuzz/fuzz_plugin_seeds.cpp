// Seeds for the plug-in path's fuzz targets, made by the tests' own
// builders: fuzz_plugin_seeds <folder> makes <folder>/<target>/seed-N.
#include <filesystem>
#include <fstream>
#include <string>

#include "rar_builder.h"

namespace fs = std::filesystem;
using corvina::testing::RarBuilder;

// Writes the bytes as folder/target/seed-n, creating the target folder first; a seed with the same
// number is overwritten.
static void put(const fs::path& folder, const std::string& target, int n, const std::string& bytes) {
  fs::create_directories(folder / target);
  std::ofstream(folder / target / ("seed-" + std::to_string(n)), std::ios::binary) << bytes;
}

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  fs::path folder = argv[1];
  // A loader.cfg with two boot entries, a comment, two colour settings, a default and a timeout,
  // all with CRLF line ends.
  put(folder, "loadercfg", 1,
      "Apple OS @ ramimg\r\niPodLinux @ (hd0,1)/kernel.bin\r\n# a comment\r\nbg_color = (0,0,0)\r\n"
      "hilight_color=(0,0,255)\r\ndefault = 2\r\ntimeout = 15\r\n");
  // A batch script using setlocal, goto :eof, a for /F loop over a command's output, a call to a
  // label, and %~1 expansion.
  put(folder, "batch", 1,
      "@setlocal\r\n@echo off\r\nset path=\"C:\\tools\\\";%path%\r\nE:\r\nif errorlevel 1 goto :eof\r\ncd Modules\r\n"
      "for /F \"delims=\" %%i in ('dir /s/b *.rar') do call :do_extract \"%%i\"\r\ngoto :eof\r\n: do_extract\r\n"
      "echo %1 %~1\r\nunrar x %1 /y\r\nif errorlevel 1 goto :eof\r\ndel %1\r\nmove E:\\Modules\\%~1.x E:\\Modules\\%1\r\n"
      "popd\r\n");
  put(folder, "extract", 1, RarBuilder().folder("mod").file("mod\\lib.so", "code").file("readme", "r").bytes());
  // Entries the extractor has to keep inside its target: a name that climbs up with "..", the
  // reserved name CON, and a Unix file with execute bits set.
  put(folder, "extract", 2, RarBuilder().file("..\\up", "x").file("CON", "x").unixFile("run", "#!", 0100755).bytes());
  return 0;
}
