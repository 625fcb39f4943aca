/*
 * Holds the loader.cfg entry list and applies each page command to it. Effects are mirrored in the
 * preview through the LoaderPreviewCalls reference and in the shared LoaderSetup::bgColor and
 * hilightColor texts. Loading reads and tidies the file through LoaderSetup. Saving always writes
 * the device's loader.cfg, and deviceCfgKnown_ decides whether the user must confirm first. Colour
 * rows are recognised by name; the colour picker works in 1-based positions while the list uses
 * 0-based rows.
 */
#include "loader_editor.h"

#include "loaderconfig/number_text.h"
#include "platform/events.h"
#include "platform/file_system.h"
#include "program/message_box.h"

namespace corvina {
namespace {

using LoaderSetup::ColorTexts;

// Names may keep one trailing blank, as rows added from typed text are not trimmed, so both
// spellings count.
bool isBgColor(const std::string& name) { return name == "bg_color" || name == "bg_color "; }
bool isHilightColor(const std::string& name) { return name == "hilight_color" || name == "hilight_color "; }

}  // namespace

void LoaderEditor::load(const std::string& path) {
  // The preview and the list are emptied first, so the file's rows replace the old ones. The timer
  // is enabled before reading, and the reader may then set it from a timeout line.
  preview_.Clear();
  entries_.clear();
  preview_.enableTimer();
  std::string source = LoaderSetup::readLoaderCfg(path, entries_, preview_);
  LoaderSetup::tidyLoaderEntries(entries_);
  // A cancelled or failed read returns an empty source, which isDeviceCfg rejects. The flag is
  // only ever set here and on save, never cleared.
  if (LoaderSetup::isDeviceCfg(source)) deviceCfgKnown_ = true;
}

bool LoaderEditor::save() {
  const std::string device = LoaderSetup::deviceCfgPath();
  // The question is asked only when the device has a loader.cfg that has not been loaded, made or
  // saved; any answer but Yes stops the save. With no device path, writeLoaderCfg reports the
  // failure itself.
  if (!deviceCfgKnown_ && !device.empty() && platform::fileExists(device) &&
      MsgBox("The iPod's loader.cfg was not loaded. Saving replaces its boot menu with the list shown here.\r\n"
             "Replace the iPod's loader.cfg?",
             platform::MsgButtons::YesNo, platform::MsgIcon::Question) != platform::MsgAnswer::Yes)
    return false;
  if (!LoaderSetup::writeLoaderCfg(entries_)) return false;
  // After one successful write, later saves do not ask again.
  deviceCfgKnown_ = true;
  return true;
}

void LoaderEditor::add(LoaderAddCommand command) {
  using LoaderSetup::addLoaderEntry;
  switch (command) {
    case LoaderAddCommand::AppleOS:
      addLoaderEntry(entries_, "Apple OS", "@", "ramimg");
      break;
    case LoaderAddCommand::iPodLinux:
      addLoaderEntry(entries_, "iPodLinux", "@", "(hd0,1)/kernel.bin");
      break;
    case LoaderAddCommand::Diskmode:
      addLoaderEntry(entries_, "Disk Mode", "@", "diskmode");
      break;
    case LoaderAddCommand::Sleep:
      addLoaderEntry(entries_, "Sleep", "@", "standby");
      break;
    case LoaderAddCommand::BgColor:
      addLoaderEntry(entries_, "bg_color", "=", "(0,0,0)");
      // Colour commands also reset the stored colour texts and the preview, so Edit Color on the
      // new row opens with its colour.
      preview_.changeBgColor(0, 0, 0);
      LoaderSetup::bgColor = {"0", "0", "0"};
      break;
    case LoaderAddCommand::HilightColor:
      addLoaderEntry(entries_, "hilight_color", "=", "(0,0,255)");
      preview_.changeHiColor(0, 0, 255);
      LoaderSetup::hilightColor = {"0", "0", "255"};
      break;
  }
}

void LoaderEditor::addEntriesFromText(const std::string& text) {
  // As in the file, the first separator of the line decides; blanks stay.
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '=' && text[p] != '@') continue;
    entries_.push_back({text.substr(0, p), std::string(1, text[p]), text.substr(p + 1)});
    if (text[p] == '@') preview_.addLoaderItem(entries_.back().name);
    return;
  }
}

void LoaderEditor::remove(int row) {
  if (validRow(row)) entries_.erase(entries_.begin() + row);
}

std::string LoaderEditor::rowText(int row) const {
  if (!validRow(row)) return {};
  const LoaderEntry& e = entries_[row];
  return e.name + e.separator + e.value;
}

void LoaderEditor::finishEdit(int row, const std::string& text) {
  if (text.empty() || !validRow(row)) return;
  // Unlike typed lines, the last separator splits: "a@b=c" gives name "a@b", separator "=" and
  // value "c". Text with no separator leaves the row unchanged, but the preview is still rebuilt.
  std::size_t p = text.find_last_of("=@");
  if (p != std::string::npos) entries_[row] = {text.substr(0, p), std::string(1, text[p]), text.substr(p + 1)};
  rebuildPreview();
}

// The preview is rebuilt from scratch, in list order, from every entry.
void LoaderEditor::rebuildPreview() {
  preview_.Clear();
  for (const LoaderEntry& e : entries_) {
    if (e.separator == "@") {
      preview_.addLoaderItem(e.name);
    } else if (e.separator == "=") {
      // Colour rows take their colour from the stored texts, not from the row's own value text.
      const ColorTexts* color = isBgColor(e.name) ? &LoaderSetup::bgColor
                                : isHilightColor(e.name) ? &LoaderSetup::hilightColor
                                                         : nullptr;
      if (color) {
        int r = colorComponent(color->red), g = colorComponent(color->green), b = colorComponent(color->blue);
        if (isBgColor(e.name))
          preview_.changeBgColor(r, g, b);
        else
          preview_.changeHiColor(r, g, b);
      } else if (e.name == "default" || e.name == "default ") {
        // The default item's number is read with integerPart, limited to -32768..32767.
        preview_.setDefault(integerPart(e.value, -32768, 32767));
      }
    }
    platform::DoEvents();
  }
}

bool LoaderEditor::isColorName(const std::string& name) { return isBgColor(name) || isHilightColor(name); }

bool LoaderEditor::editColorEnabled(int row) const { return validRow(row) && isColorName(entries_[row].name); }

std::optional<ColorRequest> LoaderEditor::colorRequest(int row) const {
  if (!editColorEnabled(row)) return std::nullopt;
  const ColorTexts& c = isBgColor(entries_[row].name) ? LoaderSetup::bgColor : LoaderSetup::hilightColor;
  // The position is row + 1, so row 0 becomes position 1, the form applyPickedColor takes back.
  return ColorRequest{colorComponent(c.red), colorComponent(c.green), colorComponent(c.blue), row + 1};
}

bool LoaderEditor::applyPickedColor(int position, const ColorTexts& color) {
  if (!validRow(position - 1)) return false;
  LoaderEntry& e = entries_[position - 1];
  // The value is rebuilt from the picker's texts: "0", "128", "255" gives "(0,128,255)". The row's
  // name decides which stored colour and preview colour change.
  e.value = "(" + color.red + "," + color.green + "," + color.blue + ")";
  int r = colorComponent(color.red), g = colorComponent(color.green), b = colorComponent(color.blue);
  if (isBgColor(e.name)) {
    preview_.changeBgColor(r, g, b);
    LoaderSetup::bgColor = color;
  } else if (isHilightColor(e.name)) {
    preview_.changeHiColor(r, g, b);
    LoaderSetup::hilightColor = color;
  }
  return true;
}

int positionAfterRemoval(int position, int removedRow) {
  // Position 4 (row 3): removing row 1 gives 3, removing row 3 gives 0, removing row 5 leaves 4. A
  // position of 0 or below stays 0.
  if (position <= 0) return 0;
  if (removedRow == position - 1) return 0;
  return removedRow < position - 1 ? position - 1 : position;
}

}  // namespace corvina
