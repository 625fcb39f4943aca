// The hardware classes other than the computer and its disks, from what
// sysfs and procfs tell. Captions follow the names Windows gives the same
// kinds of device where the host does not name them itself.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <sstream>

#include "linux_host.h"
#include "sysfs_read.h"

namespace fs = std::filesystem;

namespace corvina::management {
namespace {

// Stores an empty value as Null (nullopt), so a file that is missing or unreadable, which
// readValue turns into an empty string, shows up as a Null property; this helper never stores an
// empty string.
void add(Instance& instance, const std::string& name, const std::string& value) {
  instance.properties.push_back(Property{name, value.empty() ? std::nullopt : std::optional(value)});
}

// The entries of a folder in name order (sysfs lists them in no set order).
std::vector<fs::path> sortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  // Errors go into the error code and are not thrown, so a missing or unreadable folder yields an
  // empty list and the caller finds no devices.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) entries.push_back(entry.path());
  // Paths compare element by element, so entries of one folder sort by name; this fixes the output
  // order of every device list built on this helper from one run to the next.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// "key : value" records of /proc/cpuinfo, one map per blank-line block.
std::vector<std::map<std::string, std::string>> cpuinfoBlocks(const std::string& text) {
  // Starts with one empty block so the lines before the first blank line have a block to go into.
  std::vector<std::map<std::string, std::string>> blocks(1);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    auto colon = line.find(':');
    // A blank line closes the current block only if it has entries, so a run of blank lines leaves
    // no empty maps behind.
    if (trim(line).empty()) {
      if (!blocks.back().empty()) blocks.emplace_back();
    } else if (colon != std::string::npos) {
      // Key and value are cut at the first colon and trimmed, so "model\t\t: 158" gives key
      // "model" and value "158"; a repeated key in one block keeps its last value, and a line
      // without a colon is ignored.
      blocks.back()[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
    }
  }
  // Drops the open block when the text ended with a blank line or was empty; empty text gives an
  // empty list.
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// One instance per physical processor package.
std::vector<Instance> processors(const fs::path& root) {
  std::vector<Instance> found;
  // Packages already reported, keyed by "physical id"; blocks that lack that field all share the
  // empty key, so only the first of them makes an instance.
  std::map<std::string, bool> seen;
  for (const auto& cpu : cpuinfoBlocks(readText(root / "proc/cpuinfo"))) {
    // Only blocks with a "processor" entry describe a logical processor; any other block is
    // skipped.
    if (!cpu.count("processor")) continue;
    // A missing field reads as empty, which add then stores as Null.
    auto field = [&](const char* key) { return cpu.count(key) ? cpu.at(key) : std::string(); };
    std::string package = field("physical id");
    if (seen[package]) continue;
    seen[package] = true;
    std::string vendor = field("vendor_id");
    // Only the two listed vendor strings map to a family prefix; any other vendor leaves it empty,
    // and the caption then falls back to the model name.
    std::string family = vendor == "GenuineIntel" ? "Intel64" : vendor == "AuthenticAMD" ? "AMD64" : "";
    std::string name = field("model name");
    // Example: a known vendor with cpu family 6, model 158 and stepping 10 gives "<family> Family
    // 6 Model 158 Stepping 10"; with no family prefix or no cpu family the model name is used, and
    // "Processor" when even that is empty.
    std::string caption = !family.empty() && !field("cpu family").empty()
                              ? family + " Family " + field("cpu family") + " Model " + field("model") +
                                    " Stepping " + field("stepping")
                              : name;
    Instance instance{"Win32_Processor", {}};
    add(instance, "Caption", caption.empty() ? "Processor" : caption);
    // DeviceID counts the packages kept so far (CPU0, CPU1 ...), not the processor number from the
    // file.
    add(instance, "DeviceID", "CPU" + std::to_string(found.size()));
    add(instance, "Manufacturer", vendor);
    add(instance, "Name", name);
    // Cores and siblings are taken from the first block of each package only.
    add(instance, "NumberOfCores", field("cpu cores"));
    add(instance, "NumberOfLogicalProcessors", field("siblings"));
    found.push_back(instance);
  }
  return found;
}

// Input devices from /proc/bus/input/devices: keyboards (a keyboard handler
// and lock lights) or pointing devices (a mouse handler).
std::vector<Instance> inputDevices(const fs::path& root, const std::string& className) {
  std::vector<Instance> found;
  std::istringstream lines(readText(root / "proc/bus/input/devices"));
  std::string line, name, handlers;
  // Closes one device record: it tests the collected handlers against the requested class, adds an
  // instance on a match, and resets name and handlers for the next record.
  auto finish = [&] {
    // Pads the handler list with blanks and looks for a blank before the word, so a word matches
    // at the start of any handler: "mouse" matches "mouse0", and "kbd" matches in "sysrq kbd leds
    // event3".
    auto has = [&](const std::string& word) { return (" " + handlers + " ").find(" " + word) != std::string::npos; };
    // A keyboard needs both kbd and leds, so a device whose handlers are only "kbd event0" is left
    // out.
    bool keyboard = has("kbd") && has("leds");
    bool pointing = has("mouse");
    // A record with no N: line never makes an instance.
    if (!name.empty() && ((className == "Win32_Keyboard" && keyboard) || (className == "Win32_PointingDevice" && pointing))) {
      Instance instance{className, {}};
      add(instance, "Caption", name);
      add(instance, "Description", name);
      add(instance, "Name", name);
      found.push_back(instance);
    }
    name.clear();
    handlers.clear();
  };
  while (std::getline(lines, line)) {
    if (startsWith(line, "N: Name=")) {
      name = line.substr(8);
      // Removes the quotes around the name; a name without both quotes is kept as written.
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    } else if (startsWith(line, "H: Handlers=")) {
      handlers = line.substr(12);
    } else if (trim(line).empty()) {
      finish();
    }
  }
  // Closes the last record when the file ends without a blank line; if the record was already
  // closed, name is empty and nothing is added twice.
  finish();
  return found;
}

// True when a device folder lies below a USB device.
bool onUsb(const fs::path& sysPath) {
  std::error_code ec;
  // Resolves the sysfs links so the walk follows the real device path; a path that cannot be
  // resolved counts as not on USB.
  fs::path real = fs::canonical(sysPath, ec);
  if (ec) return false;
  // Walks up to the filesystem root; the first ancestor folder that holds an idVendor file marks a
  // USB device.
  for (fs::path dir = real; dir != dir.parent_path(); dir = dir.parent_path())
    if (fs::exists(dir / "idVendor", ec)) return true;
  return false;
}

std::vector<Instance> opticalDrives(const fs::path& root) {
  std::vector<Instance> found;
  for (const fs::path& block : sortedEntries(root / "sys/block")) {
    std::string name = block.filename().string();
    // Only block devices whose names start with sr are taken as optical drives.
    if (!startsWith(name, "sr")) continue;
    // Vendor and model are joined by a blank, and trim removes the stray blank when one of them is
    // missing.
    std::string caption = trim(readValue(block / "device/vendor") + " " + readValue(block / "device/model"));
    if (onUsb(block)) caption += " USB Device";
    Instance instance{"Win32_CDROMDrive", {}};
    // The fallback caption applies to Caption only; Name keeps the raw caption, so it is Null when
    // vendor and model are both empty.
    add(instance, "Caption", caption.empty() ? "CD-ROM Drive" : caption);
    add(instance, "DeviceID", name);
    add(instance, "MediaType", "CD-ROM");
    add(instance, "Name", caption);
    found.push_back(instance);
  }
  return found;
}

// The firmware's description of the machine (DMI).
std::vector<Instance> dmiInstance(const fs::path& root, const std::string& className) {
  fs::path dmi = root / "sys/class/dmi/id";
  std::error_code ec;
  // Without the DMI folder there is no instance at all; with it there is exactly one, and any file
  // missing inside it just becomes a Null property.
  if (!fs::exists(dmi, ec)) return {};
  Instance instance{className, {}};
  if (className == "Win32_BIOS") {
    std::string version = readValue(dmi / "bios_version");
    add(instance, "Caption", version);
    add(instance, "Manufacturer", readValue(dmi / "bios_vendor"));
    add(instance, "Name", version);
    add(instance, "ReleaseDate", readValue(dmi / "bios_date"));
    add(instance, "SMBIOSBIOSVersion", version);
  } else if (className == "Win32_BaseBoard") {
    add(instance, "Caption", "Base Board");
    add(instance, "Manufacturer", readValue(dmi / "board_vendor"));
    add(instance, "Product", readValue(dmi / "board_name"));
    add(instance, "SerialNumber", readValue(dmi / "board_serial"));
    add(instance, "Version", readValue(dmi / "board_version"));
  } else {
    add(instance, "Caption", "System Enclosure");
    add(instance, "ChassisTypes", readValue(dmi / "chassis_type"));
    add(instance, "Manufacturer", readValue(dmi / "chassis_vendor"));
    add(instance, "SerialNumber", readValue(dmi / "chassis_serial"));
  }
  return {instance};
}

// USB host controllers: PCI functions of class 0c03, whose programming
// interface tells the kind.
std::vector<Instance> usbControllers(const fs::path& root) {
  std::vector<Instance> found;
  for (const fs::path& device : sortedEntries(root / "sys/bus/pci/devices")) {
    std::string code = readValue(device / "class");  // 0x0c0330
    // Accepts only values of the form 0x0cXXYY that are exactly eight characters long; for
    // "0x0c0330" the last two characters, "30", are the programming interface.
    if (!startsWith(code, "0x0c03") || code.size() != 8) continue;
    std::string interface = code.substr(6);
    // Any interface value other than the three listed gets the generic caption.
    std::string caption = interface == "30"   ? "USB xHCI Compliant Host Controller"
                          : interface == "20" ? "Standard Enhanced PCI to USB Host Controller"
                          : interface == "10" ? "Standard OpenHCD USB Host Controller"
                                              : "Standard Universal PCI to USB Host Controller";
    // Drops a 0x prefix and upper-cases the ID, so "0xa12f" becomes "A12F".
    auto hex = [](std::string id) {
      if (startsWith(id, "0x")) id = id.substr(2);
      std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      return id;
    };
    Instance instance{"Win32_USBController", {}};
    add(instance, "Caption", caption);
    add(instance, "DeviceID", device.filename().string());
    add(instance, "Name", caption);
    add(instance, "PNPDeviceID",
        "PCI\\VEN_" + hex(readValue(device / "vendor")) + "&DEV_" + hex(readValue(device / "device")));
    found.push_back(instance);
  }
  return found;
}

// USB hubs, and the mass-storage devices that Windows lists with them.
std::vector<Instance> usbHubs(const fs::path& root) {
  std::vector<Instance> found;
  for (const fs::path& device : sortedEntries(root / "sys/bus/usb/devices")) {
    std::string name = device.filename().string();
    // Names with a colon, such as "1-1:1.0", are interfaces listed at the top level and are
    // skipped.
    if (name.find(':') != std::string::npos) continue;  // an interface, not a device
    std::string caption;
    // Class 09 devices get a hub caption: root hub when the name starts with "usb", generic hub
    // otherwise.
    if (readValue(device / "bDeviceClass") == "09") {
      caption = startsWith(name, "usb") ? "USB Root Hub" : "Generic USB Hub";
    } else {
      // Any other device is kept only when one of its interface subfolders reports class 08; a
      // device that matches neither case keeps an empty caption and is skipped.
      for (const fs::path& interface : sortedEntries(device))
        if (readValue(interface / "bInterfaceClass") == "08") caption = "USB Mass Storage Device";
    }
    if (caption.empty()) continue;
    Instance instance{"Win32_USBHub", {}};
    add(instance, "Caption", caption);
    add(instance, "DeviceID", name);
    add(instance, "Name", caption);
    add(instance, "PNPDeviceID",
        "USB\\VID_" + readValue(device / "idVendor") + "&PID_" + readValue(device / "idProduct"));
    found.push_back(instance);
  }
  return found;
}

// Sound cards from /proc/asound/cards: " 0 [PCH ]: HDA-Intel - HDA Intel PCH".
std::vector<Instance> soundDevices(const fs::path& root) {
  std::vector<Instance> found;
  std::istringstream lines(readText(root / "proc/asound/cards"));
  std::string line;
  while (std::getline(lines, line)) {
    auto bracket = line.find(" [");
    auto dash = line.find(" - ");
    // A card line needs " [", " - " and a non-blank index before the bracket; the indented line
    // that follows each card has no bracket and is skipped.
    if (bracket == std::string::npos || dash == std::string::npos || trim(line.substr(0, bracket)).empty()) continue;
    // The caption is the trimmed text after the first " - ", and DeviceID is "card" plus the
    // trimmed index, so index 0 gives "card0".
    std::string caption = trim(line.substr(dash + 3));
    Instance instance{"Win32_SoundDevice", {}};
    add(instance, "Caption", caption);
    add(instance, "DeviceID", "card" + trim(line.substr(0, bracket)));
    add(instance, "Name", caption);
    add(instance, "ProductName", caption);
    found.push_back(instance);
  }
  return found;
}

std::vector<Instance> networkAdapters(const fs::path& root) {
  std::vector<Instance> found;
  for (const fs::path& adapter : sortedEntries(root / "sys/class/net")) {
    std::string name = adapter.filename().string();
    // Only the adapter named lo is left out.
    if (name == "lo") continue;
    std::string speed = readValue(adapter / "speed");
    // A speed starting with '-' is dropped, so Speed becomes Null.
    if (!speed.empty() && speed[0] == '-') speed.clear();
    // Appending six zeros multiplies by a million: "1000" becomes "1000000000".
    if (!speed.empty()) speed += "000000";  // Mbit/s to bit/s
    Instance instance{"Win32_NetworkAdapter", {}};
    // Only link type 1 gets an adapter type; every other type gets Null.
    add(instance, "AdapterType", readValue(adapter / "type") == "1" ? "Ethernet 802.3" : "");
    add(instance, "Caption", name);
    // DeviceID is the position among the kept adapters in name order, so it changes when adapters
    // are added or removed.
    add(instance, "DeviceID", std::to_string(found.size()));
    add(instance, "MACAddress", readValue(adapter / "address"));
    add(instance, "NetConnectionID", name);
    add(instance, "Speed", speed);
    found.push_back(instance);
  }
  return found;
}

std::vector<Instance> batteries(const fs::path& root) {
  std::vector<Instance> found;
  for (const fs::path& supply : sortedEntries(root / "sys/class/power_supply")) {
    // Only supplies whose type reads exactly "Battery" are kept; mains supplies and any other type
    // are skipped.
    if (readValue(supply / "type") != "Battery") continue;
    Instance instance{"Win32_Battery", {}};
    add(instance, "Caption", "Internal Battery");
    add(instance, "DeviceID", supply.filename().string());
    add(instance, "EstimatedChargeRemaining", readValue(supply / "capacity"));
    add(instance, "Name", readValue(supply / "model_name"));
    found.push_back(instance);
  }
  return found;
}

}  // namespace

// Dispatches on the exact class name to the reader for that class; each reader reads the files
// again on every call, and an unknown name gets an empty list.
std::vector<Instance> LinuxHost::devices(const std::string& className) const {
  if (className == "Win32_Processor") return processors(root_);
  if (className == "Win32_Keyboard" || className == "Win32_PointingDevice") return inputDevices(root_, className);
  if (className == "Win32_CDROMDrive") return opticalDrives(root_);
  if (className == "Win32_BIOS" || className == "Win32_BaseBoard" || className == "Win32_SystemEnclosure")
    return dmiInstance(root_, className);
  if (className == "Win32_USBController") return usbControllers(root_);
  if (className == "Win32_USBHub") return usbHubs(root_);
  if (className == "Win32_SoundDevice") return soundDevices(root_);
  if (className == "Win32_NetworkAdapter") return networkAdapters(root_);
  if (className == "Win32_Battery") return batteries(root_);
  return {};
}

}  // namespace corvina::management
