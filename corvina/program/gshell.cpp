/*
 * Runs files, documents and addresses through the platform's ShellExecuteA and turns a failing
 * shell result into the shared last-error record. GShell treats results below zero or above 32 as
 * success. For any other result it fills lastError() from shellError, which maps each known result
 * to a number and a message.
 */
#include "gshell.h"

#include <algorithm>
#include <cctype>

#include "program/app_state.h"

namespace corvina {
namespace {

constexpr long kObjectErrorBase = 0x80040000L;
// This is 0x80040418. Results with no fixed number add themselves to it, so 27 gives 0x80040433.
constexpr long kDefaultNumberBase = kObjectErrorBase + 1048;

}  // namespace

// One record for the whole run, created on first use and overwritten by each failing GShell.
ErrorRecord& lastError() {
  static ErrorRecord record;
  return record;
}

ErrorRecord shellError(int result) {
  ErrorRecord record;
  record.source = std::string(appExeName()) + ".GShell";
  long fallback = kDefaultNumberBase + result;
  auto set = [&](long number, const char* text) {
    record.number = number;
    record.description = text;
  };
  switch (result) {
    case 0: set(7, "Out of memory"); break;
    case 2: set(53, "File not found"); break;
    case 3: set(76, "Path not found"); break;
    case 5: set(75, "Path/file access error"); break;
    case 8: set(7, "Out of memory"); break;
    case 11: set(fallback, "The executable file is invalid or corrupt"); break;
    case 26: set(75, "A sharing violation occurred."); break;
    case 27: set(fallback, "This file type does not have a valid file association."); break;
    case 28: set(286, "The file could not be opened due to time out. Please try again in a moment."); break;
    case 29:
      set(285, "The file could not be opened because the DDE transaction failed. Please try again in a moment.");
      break;
    case 30:
      set(285, "The file could not be opened because the target application is busy. Please try again in a moment.");
      break;
    case 31: set(fallback, "No application is associated with this file type."); break;
    case 32: set(48, "The specified dynamic-link library was not found."); break;
    default: set(fallback, "An error occurred occurred whilst trying to open or print the selected file."); break;
  }
  return record;
}

bool GShell(const std::string& file, int showMode, const std::string& parameters, const std::string& folder,
            const std::string& verb, platform::WindowHandle owner, const platform::LaunchOptions& options) {
  // Outside tools are always started without a visible window.
  std::string upperFile = file;
  std::transform(upperFile.begin(), upperFile.end(), upperFile.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  // The match is a substring of the uppercased name, so "tool.EXE" matches. The forced mode only
  // reaches the shell when parameters or a folder are given.
  if (upperFile.find(".EXE") != std::string::npos) showMode = platform::SW_HIDE;

  int result;
  try {
    // With both parameters and folder empty, the call always uses SW_SHOWNORMAL, whatever showMode
    // is.
    if (!parameters.empty() || !folder.empty())
      result = platform::ShellExecuteA(owner, verb, file, parameters, folder, showMode, options);
    else
      result = platform::ShellExecuteA(owner, verb, file, "", "", platform::SW_SHOWNORMAL, options);
  } catch (...) {
    // A thrown call is reported as result 0, which shellError records as number 7 with "Out of
    // memory".
    result = 0;  // any failure is absorbed and reported as the shell would
  }
  if (result < 0 || result > 32) return true;
  lastError() = shellError(result);
  return false;
}

}  // namespace corvina
