#include "bootloader_fixture.h"

#include <cstdlib>
#include <fstream>

#include "platform/app_folder.h"
#include "platform/drives.h"
#include "platform/shell_execute.h"
#include "program/app_state.h"

namespace corvina::testing {

void RecordingView::record(const std::string& line) {
  // Before this test's first launch the tag is empty, since SetUp replaces the last launch with an
  // empty one.
  const platform::ShellLaunch& last = platform::lastShellLaunch();
  lines.push_back(line + " [after:" + last.parameters + "]");
}

void BootloaderTest::SetUp() {
  app() = AppState{};
  appFolder = folder.mkdir("app");
  folder.mkdir("app/Files");
  tempFolder = folder.mkdir("app/temp");
  // The user's files lie on C:, inside the test's own folder: the short
  // names of their path then do not depend on other tests' folders in /tmp.
  outFolder = folder.mkdir("c/out dir");
  // C: maps to the test's own c folder, and Z: maps to the host root.
  platform::setDrives({{'C', folder.mkdir("c").string(), platform::DRIVE_FIXED}, {'Z', "/", platform::DRIVE_FIXED}});
  platform::setApplicationFolder(windowsPath(appFolder));
  setenv("CORVINA_FAKE_TOOL_LOG", (folder.path() / "tools.log").c_str(), 1);
  // No launch of an earlier test shows in this test's status lines.
  platform::ShellExecuteA(nullptr, "open", "", "", "", 0);
}

void BootloaderTest::TearDown() {
  unsetenv("CORVINA_FAKE_TOOL_LOG");
  app() = AppState{};
}

std::string BootloaderTest::windowsPath(const std::filesystem::path& host) const {
  return platform::toWindowsPath(host.string());
}

void BootloaderTest::fakeTool(const std::string& name, int64_t readBytes, const FakeToolEnd& end) {
  std::filesystem::path tool = tempFolder / name;
  // The script logs its name, working folder and arguments, then picks up -r, --disk, -o and
  // --recover. The denial and recovery branches exit before the read, so a denied or pending run
  // writes no file. Otherwise the -r file gets readBytes zero bytes from /dev/zero, or no file at
  // all when readBytes is 0.
  std::ofstream(tool) << "#!/bin/sh\n"
                      << "printf '%s\\n' \"" << name << "|$(pwd)|$*\" >> \"$CORVINA_FAKE_TOOL_LOG\"\n"
                      << "out=; disk=; extracted=; recover=\n"
                      << "while [ $# -gt 0 ]; do\n"
                      << "  case \"$1\" in -r) out=\"$2\";; --disk) disk=\"$2\";; -o) extracted=\"$2\";;"
                      << " --recover) recover=1;; esac\n"
                      << "  shift\n"
                      << "done\n"
                      << "if [ -n \"$disk\" ]; then\n"
                      << "  printf 'disk:%s\\n' \"$(head -c 9 \"$disk\")\" >> \"$CORVINA_FAKE_TOOL_LOG\"\n"
                      << "elif [ " << end.deniedWithoutDisk << " = 1 ]; then\n"
                      << "  echo 'ipodpatcher: permission denied on /dev/sdz (Apple iPod)' >&2\n"
                      << "  echo 'ipodpatcher: install the udev rule or run with sudo' >&2\n"
                      << "  exit 3\n"
                      << "fi\n"
                      << "if [ " << end.pendingUntilRecovered << " = 1 ]; then\n"
                      << "  if [ -n \"$recover\" ]; then touch recovered; echo 'restored: backup.bin'; exit 0; fi\n"
                      << "  if [ ! -e recovered ]; then\n"
                      << "    echo 'ipodpatcher: a write to /dev/sdz was interrupted; run ipodpatcher --recover "
                         "on it before writing again' >&2\n"
                      << "    exit 5\n"
                      << "  fi\n"
                      << "fi\n"
                      << "[ -n \"$out\" ] && [ " << readBytes << " -gt 0 ] && head -c " << readBytes
                      << " /dev/zero > \"$out\"\n"
                      << "[ -n \"$extracted\" ] && echo extracted > \"$extracted\"\n"
                      << "printf '%s' '" << end.error << "' >&2\n"
                      << "exit " << end.status << "\n";
  // Owner read, write and execute, so that the launcher can run the script.
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
}

std::vector<std::string> BootloaderTest::toolLog() const {
  std::vector<std::string> lines;
  std::ifstream in(folder.path() / "tools.log");
  // A missing log reads as no lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace corvina::testing
