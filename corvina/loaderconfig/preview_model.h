// The boot-menu preview's state and geometry, in twips: what the drawn
// control shows and how its procedures, keys, countdown and in-place title
// edit change it. The control itself (loader_preview) only draws this.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "loaderconfig/loader_entry.h"

namespace corvina {

struct TwipLine {
  int x1, y1, x2, y2;
  bool operator==(const TwipLine&) const = default;
};

struct TwipRect {
  int left, top, width, height;
  bool operator==(const TwipRect&) const = default;
};

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

struct PreviewLabel {
  std::string caption;
  TwipRect rect;
  bool visible = false;
};

class LoaderPreviewModel : public LoaderPreviewCalls {
 public:
  static constexpr int kWidth = 4080;
  static constexpr int kHeight = 3825;
  static constexpr int kItemLabels = 16;
  static constexpr int kRowHeight = 255;
  static constexpr int kItemLeft = 960;
  static constexpr int kKeyUp = 38;
  static constexpr int kKeyDown = 40;

  // Measures a caption in the control's type, in twips (width, height).
  using Measure = std::function<std::pair<int, int>(const std::string&)>;

  LoaderPreviewModel();

  // The procedures the reader and the editor call.
  void addLoaderItem(const std::string& title) override;
  void realignBorder();
  void changeBgColor(int red, int green, int blue) override;
  void changeHiColor(int red, int green, int blue) override;
  void changeTimer(const std::string& seconds) override;
  void Clear() override;
  void setDefault(int item) override;
  void enableTimer() override;

  // The timer's tick, once a second while the timer is enabled.
  void tick();
  // Up (38) and Down (40) move the selection bar.
  void keyDown(int keyCode);
  // A click on item label `item` (1-based) starts editing its title.
  void clickItem(int item);
  // A new text in the edit box: the first entry named like the item's title
  // takes the new title. True when an entry changed.
  bool editTextChanged(const std::string& text, LoaderEntries& entries);
  // A click on the control's background ends editing.
  void clickBackground();
  // The item label under a point, 1-based, or 0.
  int itemAt(int x, int y) const;

  void setMeasure(Measure measure);
  // Called after every change, so the control can redraw.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  const PreviewLabel& title() const { return label3_; }
  const PreviewLabel& countdown() const { return label2_; }
  const PreviewLabel& item(int i) const { return items_.at(i - 1); }
  const TwipLine& underline() const { return line1_; }
  const TwipLine& topBorder() const { return hor1_; }
  const TwipLine& leftBorder() const { return vert1_; }
  const TwipLine& bottomBorder() const { return hor2_; }
  const TwipLine& rightBorder() const { return vert2_; }
  const TwipRect& selectionBar() const { return shape1_; }
  Rgb background() const { return background_; }
  Rgb barColor() const { return barColor_; }
  int itemCount() const { return count_; }
  int countdownStart() const { return countdownStart_; }
  bool timerEnabled() const { return timerEnabled_; }
  // The in-place edit box: shown over the item being edited.
  bool editing() const { return editing_; }
  int editedItem() const { return editedItem_; }
  const TwipRect& editBox() const { return editBox_; }
  const std::string& editText() const { return editText_; }

 private:
  void changed();
  void sizeLabel(PreviewLabel& label) const;
  int lastItemTop() const { return hor1_.y1 + (count_ - 1) * kRowHeight; }

  Measure measure_;
  std::function<void()> onChange_;
  PreviewLabel label3_, label2_;
  std::array<PreviewLabel, kItemLabels> items_;
  TwipLine line1_, hor1_, vert1_, hor2_, vert2_;
  TwipRect shape1_;
  Rgb background_{0, 0, 0};
  Rgb barColor_{0, 0, 255};
  int count_ = 0;
  int countdown_ = 15;
  int countdownStart_ = 0;
  bool timerEnabled_ = false;
  bool editing_ = false;
  int editedItem_ = 0;
  TwipRect editBox_{0, 0, 0, 0};
  std::string editText_;
};

}  // namespace corvina
