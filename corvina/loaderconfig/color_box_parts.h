// The drawn pieces of the colour picker: swatches, the two-component HSB
// field, its side bar for the third component, and the palette grid.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

#include "loaderconfig/color_values.h"

namespace corvina {

// A flat colour with a frame; a click asks for its readout.
class ColorSwatch : public QWidget {
  Q_OBJECT
 public:
  explicit ColorSwatch(QWidget* parent = nullptr);
  void setColor(Rgb color);
  Rgb color() const { return color_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  Rgb color_{0, 0, 0};
};

// The square of two HSB components; `mode` names the third one (0 hue,
// 1 saturation, 2 brightness), which the side bar controls. Values are hue
// 0..360, saturation and brightness 0..100.
class HsbField : public QWidget {
  Q_OBJECT
 public:
  explicit HsbField(QWidget* parent = nullptr);
  void showColor(int mode, double hue, double saturation, double brightness);
  // The colour under a point of the field, as hue, saturation, brightness.
  void valuesAt(QPoint at, double& hue, double& saturation, double& brightness) const;

 signals:
  void picked(double hue, double saturation, double brightness);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void pick(QPoint at);
  int mode_ = 0;
  double hue_ = 0, saturation_ = 100, brightness_ = 100;
  QImage image_;
};

class HsbSideBar : public QWidget {
  Q_OBJECT
 public:
  explicit HsbSideBar(QWidget* parent = nullptr);
  void showColor(int mode, double hue, double saturation, double brightness);

 signals:
  // The third component's new value.
  void picked(double value);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  double valueAt(int y) const;
  int mode_ = 0;
  double hue_ = 0, saturation_ = 100, brightness_ = 100;
};

// Swatches in rows; one cell is the selected cell.
class PaletteGrid : public QWidget {
  Q_OBJECT
 public:
  explicit PaletteGrid(QWidget* parent = nullptr);
  void setColors(const std::vector<Rgb>& colors, int columns);
  const std::vector<Rgb>& colors() const { return colors_; }
  void setCell(int index, Rgb color);
  int selectedCell() const { return selected_; }
  void selectCell(int index);
  QRect cellRect(int index) const;

 signals:
  void cellClicked(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<Rgb> colors_;
  int columns_ = 15;
  int selected_ = 0;
};

}  // namespace corvina
