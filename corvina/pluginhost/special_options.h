// The special boot options: five check boxes, each standing for an empty flag
// file in ipodDrive + "\iPod_Control\Device\". A ticked box means the file
// exists; every change of a box, by the user or by refreshSpecialOptions,
// creates or deletes its file at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QCheckBox;

namespace corvina {

struct SpecialOption {
  QCheckBox* box;
  const char* suffix;  // "_show_voltage", ...
};

class SpecialOptions {
 public:
  // The boxes in the order of the table: voltage, short deep sleep, disk
  // cache, no deep sleep, CPU meter. `ipodDrive` is read at each change.
  SpecialOptions(std::vector<SpecialOption> options, std::function<std::string()> ipodDrive);

  // Ticks each box whose flag file exists and clears the others.
  void refreshSpecialOptions();

  std::string flagFile(const SpecialOption& option) const;

 private:
  void boxChanged(const SpecialOption& option, bool ticked);

  std::vector<SpecialOption> options_;
  std::function<std::string()> ipodDrive_;
};

}  // namespace corvina
