// The loader.cfg editor's work, apart from its widgets: the entry list and
// what each command of the page does to it and to the preview.
#pragma once

#include <optional>
#include <string>

#include "loaderconfig/loader_entry.h"
#include "loaderconfig/loader_setup.h"

namespace corvina {

// The six commands of the "Loader.cfg" menu, in menu order.
enum class LoaderAddCommand { AppleOS, iPodLinux, Diskmode, Sleep, BgColor, HilightColor };

// What the colour picker opens with: a colour and the 1-based row position.
struct ColorRequest {
  int red, green, blue;
  int position;
  bool operator==(const ColorRequest&) const = default;
};

class LoaderEditor {
 public:
  explicit LoaderEditor(LoaderPreviewCalls& preview) : preview_(preview) {}

  LoaderEntries& entries() { return entries_; }
  const LoaderEntries& entries() const { return entries_; }

  // "Load/Make File" (the device's file) and a .cfg named on the command line.
  void load(const std::string& path);
  // "Save": true when the device's file was written. When the device holds
  // a loader.cfg that was not loaded since the program started, the user is
  // asked first: saving would replace the iPod's boot menu with this list.
  bool save();
  void add(LoaderAddCommand command);
  // "Add": the typed line becomes one entry.
  void addEntriesFromText(const std::string& text);
  // Rows are 0-based; out of range rows are left alone.
  void remove(int row);
  // The row as one line of text, for the in-place editor.
  std::string rowText(int row) const;
  // Finishing an edit: the last "@" or "=" of the text splits it. An empty
  // text leaves the row as it was.
  void finishEdit(int row, const std::string& text);
  void rebuildPreview();

  static bool isColorName(const std::string& name);
  bool editColorEnabled(int row) const;
  // "Edit Color": the stored colour for the row's name, or nothing for a row
  // that is not a colour setting.
  std::optional<ColorRequest> colorRequest(int row) const;
  // The picker's OK: the row at the 1-based position takes the colour, and
  // the stored colour and the preview follow its name. False when the row is
  // gone.
  bool applyPickedColor(int position, const LoaderSetup::ColorTexts& color);

 private:
  bool validRow(int row) const { return row >= 0 && row < static_cast<int>(entries_.size()); }

  LoaderPreviewCalls& preview_;
  LoaderEntries entries_;
  bool deviceCfgKnown_ = false;  // the device's file was loaded, made or saved
};

// Where a remembered 1-based row position ends up after the row at
// `removedRow` (0-based) is deleted: one up when it lay below, 0 when it was
// the row removed.
int positionAfterRemoval(int position, int removedRow);

}  // namespace corvina
