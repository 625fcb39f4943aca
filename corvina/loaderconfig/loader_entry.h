// One row of the loader's menu file and the calls that keep the boot-menu
// preview in step with the rows.
#pragma once

#include <string>
#include <vector>

namespace corvina {

// A line of loader.cfg: a menu item (title "@" target), a setting (name "="
// value) or a comment (the whole line, line end included, in the name).
struct LoaderEntry {
  std::string name;
  std::string separator;  // "@", "=" or empty for a comment
  std::string value;

  bool operator==(const LoaderEntry&) const = default;
};

using LoaderEntries = std::vector<LoaderEntry>;

// The boot-menu preview's public procedures, as the file reader, the editor
// and the colour picker call them.
class LoaderPreviewCalls {
 public:
  virtual ~LoaderPreviewCalls() = default;
  virtual void addLoaderItem(const std::string& title) = 0;
  virtual void changeBgColor(int red, int green, int blue) = 0;
  virtual void changeHiColor(int red, int green, int blue) = 0;
  // Seconds as a text; its integer part is used.
  virtual void changeTimer(const std::string& seconds) = 0;
  virtual void Clear() = 0;
  virtual void setDefault(int item) = 0;
  virtual void enableTimer() = 0;
};

}  // namespace corvina
