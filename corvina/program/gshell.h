// GShell: the one runner for outside programs, documents and addresses. It
// never waits and never raises; failures go to the error record.
#pragma once

#include <string>

#include "platform/shell_execute.h"

namespace corvina {

// The program-wide last-error record.
struct ErrorRecord {
  long number = 0;
  std::string source;
  std::string description;
};
ErrorRecord& lastError();

// `options` lets a caller watch the program's end (exit status and standard
// error in platform::lastShellLaunch().watch), send its standard error to a
// host file, and hand it open descriptors.
bool GShell(const std::string& file, int showMode, const std::string& parameters, const std::string& folder,
            const std::string& verb, platform::WindowHandle owner, const platform::LaunchOptions& options = {});

// Number and message the runner records for a failing shell result (0..32).
ErrorRecord shellError(int shellResult);

}  // namespace corvina
