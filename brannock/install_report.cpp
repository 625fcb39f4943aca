/*
 * Builds the message shown once the batch file has run: "Done!" when no outcome failed, otherwise
 * the count of unpacked modules out of all outcomes, then one CR LF-led line per failure with its
 * cause.
 */
#include "install_report.h"

namespace brannock {

std::string installReport(const std::vector<ModuleOutcome>& outcomes, const std::string& modulesFolder) {
  size_t unpacked = 0;
  std::string failures;
  for (const ModuleOutcome& outcome : outcomes) {
    if (outcome.result == ModuleOutcome::Unpacked) {
      ++unpacked;
    } else if (outcome.result == ModuleOutcome::NotCopied) {
      failures += "\r\n" + outcome.name + " (it could not be copied to the iPod)";
    } else {
      failures += "\r\n" + outcome.name + " (it could not be unpacked; it stays in " + modulesFolder + ")";
    }
  }
  // An empty outcome list also gives "Done!".
  if (failures.empty()) return "Done!";
  return "Modules installed: " + std::to_string(unpacked) + " of " + std::to_string(outcomes.size()) +
         ".\r\nNot installed:" + failures;
}

}  // namespace brannock
