/*
 * Holds the preview's geometry in twips and changes it as the reader, the editor, the timer, keys
 * and clicks call in. Each changing method ends with changed(), which calls the onChange callback
 * so the drawing control can redraw. Item labels live in a fixed array of sixteen, and count_ says
 * how many are in use. Row n sits at hor1_.y1 + (n-1)*kRowHeight, and the selection bar (shape1_)
 * moves in whole rows. Label sizes come from measure_, an estimate until setMeasure installs a
 * real measurement.
 */
#include "preview_model.h"

#include <algorithm>

#include "loaderconfig/number_text.h"

namespace corvina {
namespace {

// Tahoma 9 pt, roughly, for a model that is not shown.
std::pair<int, int> estimateSize(const std::string& caption) {
  // 90 twips per character and a fixed height: "item" gives 360 by 195.
  return {static_cast<int>(caption.size()) * 90, 195};
}

}  // namespace

// The top border's y of 1200 is the first item row. All sixteen item labels start hidden and
// placed on that row.
LoaderPreviewModel::LoaderPreviewModel() : measure_(estimateSize) {
  label3_.caption = "iPL Loader 2.4";
  label3_.rect = {100, 70, 0, 0};
  label3_.visible = true;
  sizeLabel(label3_);
  label2_.caption = "15";
  label2_.rect = {3480, 70, 375, 255};
  label2_.visible = true;
  line1_ = {120, 360, 3840, 360};
  hor1_ = {720, 1200, 3120, 1200};
  vert1_ = {720, 1200, 720, 2640};
  hor2_ = {720, 2640, 3120, 2640};
  vert2_ = {3120, 1200, 3120, 2640};
  for (PreviewLabel& label : items_) {
    label.caption = "item";
    label.rect = {kItemLeft, hor1_.y1, 0, 0};
    sizeLabel(label);
  }
  shape1_ = {720, 1200, 2415, kRowHeight};
}

void LoaderPreviewModel::setMeasure(Measure measure) {
  // An empty function would leave sizeLabel nothing to call, so it falls back to the estimate. The
  // title and every item caption are then measured again.
  measure_ = measure ? std::move(measure) : Measure(estimateSize);
  sizeLabel(label3_);
  for (PreviewLabel& label : items_) sizeLabel(label);
  changed();
}

void LoaderPreviewModel::sizeLabel(PreviewLabel& label) const {
  auto [width, height] = measure_(label.caption);
  label.rect.width = width;
  label.rect.height = height;
}

void LoaderPreviewModel::changed() {
  if (onChange_) onChange_();
}

void LoaderPreviewModel::addLoaderItem(const std::string& title) {
  // The control has sixteen item labels; further items are not shown.
  if (count_ >= kItemLabels) return;
  ++count_;
  PreviewLabel& label = items_[count_ - 1];
  label.caption = title;
  label.rect.left = kItemLeft;
  // The third item, for example, has its top at 1200 + 2*255 = 1710.
  label.rect.top = hor1_.y1 + (count_ - 1) * kRowHeight;
  label.visible = true;
  sizeLabel(label);
  realignBorder();
}

void LoaderPreviewModel::realignBorder() {
  // The top border's right end only grows, so a shorter title added after a longer one leaves the
  // box as wide as before.
  for (int i = 0; i < count_; ++i) {
    const TwipRect& r = items_[i].rect;
    if (items_[i].visible && r.left + r.width > hor1_.x2) hor1_.x2 = r.left + r.width;
  }
  // The bottom border goes one row below the last item's top. With no items it stays where it was.
  if (count_ > 0) hor2_.y1 = hor2_.y2 = items_[count_ - 1].rect.top + kRowHeight;
  vert1_.y2 = hor2_.y1;
  vert2_.y2 = hor2_.y1;
  vert2_.x1 = vert2_.x2 = hor2_.x2;
  // The bar spans the top border's width, so it widens with the longest title.
  shape1_.width = hor1_.x2 - hor1_.x1;
  changed();
}

void LoaderPreviewModel::changeBgColor(int red, int green, int blue) {
  // Components are clamped so that any value from the file gives a drawable colour.
  background_ = {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
  changed();
}

void LoaderPreviewModel::changeHiColor(int red, int green, int blue) {
  barColor_ = {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
  changed();
}

void LoaderPreviewModel::changeTimer(const std::string& seconds) {
  // A negative start would count down for ever; text that is no number is 0.
  countdown_ = integerPart(seconds, 0, 32767);
  // tick returns to this start value after counting below zero.
  countdownStart_ = countdown_;
  label2_.caption = std::to_string(countdown_);
  changed();
}

void LoaderPreviewModel::Clear() {
  for (PreviewLabel& label : items_) label.visible = false;
  count_ = 0;
  // The bar goes back to the first row. Old label rectangles stay and are overwritten by the next
  // addLoaderItem.
  shape1_.top = hor1_.y1;
  changed();
}

void LoaderPreviewModel::setDefault(int item) {
  // Kept on one of the sixteen rows, whatever the file says.
  shape1_.top = hor1_.y1 + (std::clamp(item, 1, kItemLabels) - 1) * kRowHeight;
  changed();
}

void LoaderPreviewModel::enableTimer() {
  timerEnabled_ = true;
  changed();
}

void LoaderPreviewModel::tick() {
  if (!timerEnabled_) return;
  countdown_ -= 1;
  // With a start of 15 the label shows 15, 14, ... 0, then 15 again, so it cycles and never stops.
  if (countdown_ == -1) countdown_ = countdownStart_;
  label2_.caption = std::to_string(countdown_);
  changed();
}

void LoaderPreviewModel::keyDown(int keyCode) {
  if (keyCode == kKeyDown) {
    // Only while the bar is above the last item: with no items, or a bar
    // already below them, it stays where it is.
    if (shape1_.top < lastItemTop()) shape1_.top += kRowHeight;
  } else if (keyCode == kKeyUp) {
    // Up stops at the first row, hor1_.y1.
    if (shape1_.top > hor1_.y1) shape1_.top -= kRowHeight;
  } else {
    return;
  }
  changed();
}

void LoaderPreviewModel::clickItem(int item) {
  // Numbers outside the used rows, or a hidden label, are ignored.
  if (item < 1 || item > count_ || !items_[item - 1].visible) return;
  editedItem_ = item;
  // The edit box takes the label's rectangle, so it covers the title in place.
  editBox_ = items_[item - 1].rect;
  editText_ = items_[item - 1].caption;
  editing_ = true;
  changed();
}

bool LoaderPreviewModel::editTextChanged(const std::string& text, LoaderEntries& entries) {
  editText_ = text;
  // The text is kept even when no item was clicked, but nothing else changes then.
  if (editedItem_ < 1) return false;
  PreviewLabel& label = items_[editedItem_ - 1];
  bool entryChanged = false;
  // Once the first match renames the label, later entries are compared with the new text. So only
  // the first entry named like the old title is renamed: with two entries "A" and the title "A",
  // typing "B" renames only the first.
  for (LoaderEntry& entry : entries) {
    if (entry.name == label.caption) {
      label.caption = text;
      // True only when the new text differs from the old name.
      entryChanged = entryChanged || entry.name != label.caption;
      entry.name = label.caption;
    }
  }
  sizeLabel(label);
  changed();
  return entryChanged;
}

void LoaderPreviewModel::clickBackground() {
  editing_ = false;
  changed();
}

int LoaderPreviewModel::itemAt(int x, int y) const {
  for (int i = 0; i < count_; ++i) {
    const TwipRect& r = items_[i].rect;
    // The bounds are half-open, so a point on a label's right or bottom edge is outside it. The
    // first label that contains the point wins.
    if (items_[i].visible && x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) return i + 1;
  }
  return 0;
}

}  // namespace corvina
