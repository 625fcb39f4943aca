// What Brannock tells the user once the batch file has run: "Done!" when
// every ticked module was unpacked on the iPod, otherwise how many were and
// which were not, and why.
#pragma once

#include <string>
#include <vector>

namespace brannock {

struct ModuleOutcome {
  enum Result { Unpacked, NotCopied, NotUnpacked };
  std::string name;  // the archive's file name
  Result result;
};

// `modulesFolder` is the device's Modules folder, where an archive that was
// not unpacked stays.
std::string installReport(const std::vector<ModuleOutcome>& outcomes, const std::string& modulesFolder);

}  // namespace brannock
