// The colour picker window "Color Box" (Form1): a hue/saturation/brightness
// field with its side bar, RGB and HSB fields, Old and New swatches, preset
// palettes and the 225 custom colours kept in usercolors.cps. OK hands the
// colour back for the editor row it was opened for.
#pragma once

#include <QWidget>

#include "loaderconfig/color_values.h"
#include "loaderconfig/loader_setup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace corvina {

class ColorSwatch;
class HsbField;
class HsbSideBar;
class PaletteGrid;

class ColorBox : public QWidget {
  Q_OBJECT
 public:
  explicit ColorBox(QWidget* parent = nullptr);

  // Opens the picker (showing it, modeless) with a colour for the editor row
  // at the 1-based position.
  void editSelectedColorColor(int red, int green, int blue, int position);
  // Keeps the remembered row when rows of the editor's list are deleted.
  void rowRemoved(int row);
  void forgetRow() { position_ = 0; }
  int position() const { return position_; }
  Rgb newColor() const { return color_; }

  // The handlers, reachable for tests.
  void Command1_Click();  // OK
  void Command2_Click();  // Cancel
  void Command3_Click();  // Preset / Picker
  void cmdADD_Click();
  void cmbPreset_Click();
  void txtH_LostFocus();
  // The R/G/B/Hex readout of a swatch's colour.
  void showReadout(ColorSwatch* swatch);
  bool presetView() const;

  QLineEdit *Text1, *Text2, *Text3, *txtH, *txtS, *txtB;
  QRadioButton *optH, *optS, *optB;
  QPushButton *Command1, *Command2, *Command3, *cmdADD;
  QComboBox* cmbPreset;
  ColorSwatch *lblOldColor, *lblSelColor, *lblADDColor;
  QLabel* lblReadout;
  HsbField* picker;
  HsbSideBar* sideBar;
  PaletteGrid* palette;

 signals:
  // OK: the colour's component texts for the row at the position.
  void colorChosen(int position, const LoaderSetup::ColorTexts& color);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class HsbField;
  friend class HsbSideBar;
  // Which HSB component the side bar controls: 0 hue, 1 saturation, 2 brightness.
  int mode() const;
  // A new colour from the field, the bar or a palette: every field follows.
  void setFromHsb(double hue, double saturation, double brightness);
  void setFromRgb(Rgb color);
  void rgbEdited();
  void hsbEdited();
  void refreshFields(QLineEdit* except);
  void showAddButton(bool visible);

  Rgb color_{255, 0, 0};
  double hue_ = 0, saturation_ = 100, brightness_ = 100;
  int position_ = 0;
  QStackedWidget* views_;
};

}  // namespace corvina
