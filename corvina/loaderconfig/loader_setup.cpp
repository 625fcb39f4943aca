#include "loader_setup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "device/detect_ipod.h"
#include "loaderconfig/number_text.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "program/app_state.h"
#include "program/message_box.h"

namespace corvina::LoaderSetup {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

const char* const kColorKeys[] = {"bg_color", "hilight_color"};

// The lines of a text without their line ends. CR LF, LF and CR each end a
// line; a last line without an end counts too.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

void applyColor(const std::string& key, const std::string& text, LoaderPreviewCalls& preview) {
  ColorTexts color = parseColor(text);
  int r = colorComponent(color.red), g = colorComponent(color.green), b = colorComponent(color.blue);
  if (key == "bg_color") {
    preview.changeBgColor(r, g, b);
    bgColor = color;
  } else {
    preview.changeHiColor(r, g, b);
    hilightColor = color;
  }
}

// One line gives at most one entry: the first "#", "@" or "=" decides its
// kind. The colour keys count wherever they stand in the line; as each
// occurrence replaces the colour the one before it set, only the last one
// of each key is parsed, which keeps a line of many keys linear.
void readLine(const std::string& line, LoaderEntries& entries, LoaderPreviewCalls& preview) {
  const std::size_t p = line.find_first_of("#@=");
  if (p != std::string::npos && line[p] == '#') {
    entries.push_back({line + "\r\n", "", ""});
  } else if (p != std::string::npos) {
    LoaderEntry entry{line.substr(0, p), std::string(1, line[p]), line.substr(p + 1)};
    if (entry.separator == "@") preview.addLoaderItem(entry.name);
    if (entry.name == "timeout" || entry.name == "timeout ") preview.changeTimer(entry.value);
    if (entry.name == "default" || entry.name == "default ")
      preview.setDefault(integerPart(entry.value, -32768, 32767));
    entries.push_back(std::move(entry));
  }
  for (const char* key : kColorKeys) {
    const std::size_t at = line.rfind(key);
    if (at == std::string::npos) continue;
    // The character right after the key (a blank or the "=") is skipped.
    const std::size_t from = at + std::strlen(key) + 1;
    applyColor(key, line.substr(std::min(from, line.size())), preview);
  }
}

void readLines(const std::string& text, LoaderEntries& entries, LoaderPreviewCalls& preview) {
  for (const std::string& line : linesOf(text)) readLine(line, entries, preview);
}

// Up to ten blanks off one end of a text.
void trimEnd(std::string& text) {
  for (int i = 0; i < 10 && !text.empty() && text.back() == ' '; ++i) text.pop_back();
}
void trimStart(std::string& text) {
  std::size_t n = 0;
  while (n < 10 && n < text.size() && text[n] == ' ') ++n;
  text.erase(0, n);
}

}  // namespace

const LoaderEntries& defaultEntries() {
  static const LoaderEntries entries{{"Apple OS", "@", "ramimg"},
                                     {"iPodLinux", "@", "(hd0,1)/kernel.bin"},
                                     {"Disk Mode", "@", "diskmode"},
                                     {"Sleep", "@", "standby"}};
  return entries;
}

std::string deviceCfgPath() {
  std::string drive = app().ipodDrive.empty() ? findiPod() : app().ipodDrive;
  return drive.empty() ? std::string() : drive + "\\loader.cfg";
}

void addLoaderEntry(LoaderEntries& entries, const std::string& name, const std::string& separator,
                    const std::string& value) {
  entries.push_back({name, separator, value});
}

std::string readLoaderCfg(const std::string& path, LoaderEntries& entries, LoaderPreviewCalls& preview) {
  std::string source = path;
  if (!platform::fileExists(path)) {
    MsgAnswer answer = MsgBox("Do you have a loader.cfg?\r\nSelect No to make one", MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel) return {};
    if (answer == MsgAnswer::Yes) {
      platform::FileDialogRequest request;
      request.title = "Select File To Open";
      request.filter = "CFG (*.cfg)|*.cfg";
      request.defaultExt = ".cfg";
      std::optional<std::string> chosen = platform::dialogs().openFile(request);
      if (!chosen || chosen->empty()) return {};
      source = *chosen;
    } else {
      // The device's own file, when there is one, is kept and read; only
      // without it a new, empty file is made and the list gets the defaults.
      std::string device = deviceCfgPath();
      if (device.empty() || !platform::fileExists(device)) {
        if (!device.empty()) platform::writeTextFile(device, "");
        for (const LoaderEntry& e : defaultEntries()) addLoaderEntry(entries, e.name, e.separator, e.value);
        return device;
      }
      source = device;
    }
  }
  std::optional<std::string> text = platform::readTextFile(source);
  if (!text) {
    MsgBox("The file " + source + " could not be read.", MsgButtons::OK, MsgIcon::Exclamation);
    return {};
  }
  readLines(*text, entries, preview);
  return source;
}

bool isDeviceCfg(const std::string& path) {
  const std::string device = deviceCfgPath();
  if (device.empty() || path.empty()) return false;
  std::string a = platform::resolveHostPath(path), b = platform::resolveHostPath(device);
  std::error_code ec;
  if (!a.empty() && !b.empty() && std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
    return std::filesystem::equivalent(a, b, ec);
  return !a.empty() && a == b;
}

void tidyLoaderEntries(LoaderEntries& entries) {
  for (LoaderEntry& entry : entries) {
    trimEnd(entry.name);
    trimEnd(entry.value);
    trimStart(entry.value);
  }
}

std::string loaderCfgText(const LoaderEntries& entries) {
  std::string text;
  for (const LoaderEntry& e : entries) {
    // Every entry is written; only a row with nothing in it gives no line.
    if (e.name.empty() && e.separator.empty() && e.value.empty()) continue;
    text += e.name + e.separator + e.value + "\r\n";
  }
  return text;
}

bool writeLoaderCfg(const LoaderEntries& entries) {
  const std::string path = deviceCfgPath();
  if (!path.empty() && platform::writeTextFile(path, loaderCfgText(entries))) return true;
  MsgBox("loader.cfg could not be written to the iPod. The file on the iPod is unchanged.", MsgButtons::OK,
         MsgIcon::Exclamation);
  return false;
}

ColorTexts parseColor(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '=') ++i;
  std::string* parts[] = {nullptr, nullptr, nullptr};
  ColorTexts color;
  parts[0] = &color.red;
  parts[1] = &color.green;
  parts[2] = &color.blue;
  std::size_t component = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' || c == ')' || c == ' ') continue;
    if (c == ',') {
      ++component;
    } else if (component < 3) {
      *parts[component] += c;
    }
  }
  return color;
}

}  // namespace corvina::LoaderSetup
