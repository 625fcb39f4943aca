#include "special_options.h"

#include <QCheckBox>

#include "platform/file_system.h"
#include <cstdio>

namespace corvina {

SpecialOptions::SpecialOptions(std::vector<SpecialOption> options, std::function<std::string()> ipodDrive)
    : options_(std::move(options)), ipodDrive_(std::move(ipodDrive)) {
  for (const SpecialOption& option : options_)
    QObject::connect(option.box, &QCheckBox::toggled, option.box,
                     [this, option](bool ticked) { boxChanged(option, ticked); });
}

std::string SpecialOptions::flagFile(const SpecialOption& option) const {
  return ipodDrive_() + "\\iPod_Control\\Device\\" + option.suffix;
}

void SpecialOptions::boxChanged(const SpecialOption& option, bool ticked) {
  // A flag file that cannot be made, or is already gone when the box is
  // cleared, is passed over silently: the box shows what the user wants.
  std::string file = flagFile(option);
  if (ticked) {
    // Created empty, replacing any file of that name.
    std::string host = platform::resolveHostPath(file);
    FILE* created = host.empty() ? nullptr : std::fopen(host.c_str(), "wb");
    if (created) std::fclose(created);
    return;
  }
  try {
    if (platform::fileExists(file)) platform::deleteFile(file);
  } catch (const platform::FileSystemError&) {
  }
}

void SpecialOptions::refreshSpecialOptions() {
  for (const SpecialOption& option : options_) option.box->setChecked(platform::fileExists(flagFile(option)));
}

}  // namespace corvina
