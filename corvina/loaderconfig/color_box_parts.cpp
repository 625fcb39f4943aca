/*
 * Draws and handles the mouse for the picker's pieces. HsbField paints a cached image of the two
 * components the mode leaves free, and emits picked with all three values for a clicked or dragged
 * point. HsbSideBar paints the third component as horizontal lines and emits its value.
 * PaletteGrid lays colours out in a fixed number of columns and reports the cell clicked.
 * fieldValues, fieldPosition and barValue share one mapping between positions and components, so
 * picks, the ring and the bar markers agree.
 */
#include "color_box_parts.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvina {
namespace {

QColor qcolor(Rgb c) { return QColor(c.red, c.green, c.blue); }

// The field's two axes for each mode: x and y as fractions 0..1 (y from the
// top) become the two components the side bar does not control.
void fieldValues(int mode, double x, double y, double& hue, double& saturation, double& brightness) {
  // Clamping makes a drag outside the widget give the edge values instead of values out of range.
  x = std::clamp(x, 0.0, 1.0);
  y = std::clamp(y, 0.0, 1.0);
  switch (mode) {
    // y is inverted so the top row is 100; for example, y 0.25 in mode 0 gives brightness 75.
    case 0: saturation = x * 100, brightness = (1 - y) * 100; break;
    case 1: hue = x * 360, brightness = (1 - y) * 100; break;
    default: hue = x * 360, saturation = (1 - y) * 100; break;
  }
}

// Where the current colour lies in the field (fractions, y from the top).
QPointF fieldPosition(int mode, double hue, double saturation, double brightness) {
  switch (mode) {
    // This is the inverse of fieldValues, so the ring lands where a click would have picked the
    // same colour.
    case 0: return {saturation / 100, 1 - brightness / 100};
    case 1: return {hue / 360, 1 - brightness / 100};
    default: return {hue / 360, 1 - saturation / 100};
  }
}

double barValue(int mode, double hue, double saturation, double brightness) {
  // The result is a fraction from 0 to 1; for example, hue 90 in mode 0 gives 0.25.
  return mode == 0 ? hue / 360 : mode == 1 ? saturation / 100 : brightness / 100;
}

}  // namespace

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {}

void ColorSwatch::setColor(Rgb color) {
  color_ = color;
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), qcolor(color_));
  p.setPen(QColor(60, 60, 60));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mousePressEvent(QMouseEvent*) { emit clicked(); }

HsbField::HsbField(QWidget* parent) : QWidget(parent) { setCursor(Qt::CrossCursor); }

void HsbField::showColor(int mode, double hue, double saturation, double brightness) {
  // The image depends only on the mode, the component the bar controls and the size. A pick inside
  // the field, for example a saturation change in mode 0, therefore only repaints the ring over
  // the cached image.
  bool redraw = image_.isNull() || mode != mode_ || (mode == 0 && hue != hue_) ||
                (mode == 1 && saturation != saturation_) || (mode == 2 && brightness != brightness_);
  mode_ = mode, hue_ = hue, saturation_ = saturation, brightness_ = brightness;
  if (redraw || image_.size() != size()) {
    image_ = QImage(size(), QImage::Format_RGB32);
    for (int y = 0; y < height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
      for (int x = 0; x < width(); ++x) {
        double h = hue, s = saturation, b = brightness;
        // Dividing by width-1 maps the last pixel to exactly 1. The max with 1 avoids dividing by
        // zero for a one-pixel widget.
        fieldValues(mode, x / double(std::max(width() - 1, 1)), y / double(std::max(height() - 1, 1)), h, s, b);
        Rgb c = hsbToRgb(h, s, b);
        line[x] = qRgb(c.red, c.green, c.blue);
      }
    }
  }
  update();
}

void HsbField::valuesAt(QPoint at, double& hue, double& saturation, double& brightness) const {
  // The stored values are the starting point, so the component the bar controls comes back
  // unchanged.
  hue = hue_, saturation = saturation_, brightness = brightness_;
  fieldValues(mode_, at.x() / double(std::max(width() - 1, 1)), at.y() / double(std::max(height() - 1, 1)), hue,
              saturation, brightness);
}

void HsbField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
  // A ring around the current colour, dark on light colours and light on dark.
  QPointF at = fieldPosition(mode_, hue_, saturation_, brightness_);
  QPointF centre(at.x() * (width() - 1), at.y() * (height() - 1));
  p.setRenderHint(QPainter::Antialiasing);
  // Light, pale colours get a black ring; all others get a white one.
  p.setPen(QPen(brightness_ > 60 && saturation_ < 50 ? Qt::black : Qt::white, 1.5));
  p.drawEllipse(centre, 5, 5);
}

void HsbField::mousePressEvent(QMouseEvent* event) { pick(event->position().toPoint()); }
void HsbField::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) pick(event->position().toPoint());
}

void HsbField::pick(QPoint at) {
  double h, s, b;
  valuesAt(at, h, s, b);
  emit picked(h, s, b);
}

HsbSideBar::HsbSideBar(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void HsbSideBar::showColor(int mode, double hue, double saturation, double brightness) {
  mode_ = mode, hue_ = hue, saturation_ = saturation, brightness_ = brightness;
  update();
}

// The top is the maximum. For a 256-pixel bar in mode 0, y 0 gives 360 and y 255 gives 0; other
// modes scale to 100.
double HsbSideBar::valueAt(int y) const {
  double fraction = 1 - std::clamp(y / double(std::max(height() - 1, 1)), 0.0, 1.0);
  return mode_ == 0 ? fraction * 360 : fraction * 100;
}

void HsbSideBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int inset = 4;
  for (int y = 0; y < height(); ++y) {
    double v = valueAt(y);
    // The hue bar shows the pure hues; the others the colour along the bar.
    Rgb c = mode_ == 0 ? hsbToRgb(v, 100, 100)
            : mode_ == 1 ? hsbToRgb(hue_, v, brightness_)
                         : hsbToRgb(hue_, saturation_, v);
    p.setPen(qcolor(c));
    p.drawLine(inset, y, width() - inset - 1, y);
  }
  // The marker row inverts barValue; for example, brightness 100 in mode 2 puts both triangles at
  // y 0.
  int y = static_cast<int>((1 - barValue(mode_, hue_, saturation_, brightness_)) * (height() - 1));
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  QPolygon left({QPoint(0, y - 4), QPoint(inset, y), QPoint(0, y + 4)});
  QPolygon right({QPoint(width() - 1, y - 4), QPoint(width() - 1 - inset, y), QPoint(width() - 1, y + 4)});
  p.drawPolygon(left);
  p.drawPolygon(right);
}

void HsbSideBar::mousePressEvent(QMouseEvent* event) { emit picked(valueAt(event->position().toPoint().y())); }
void HsbSideBar::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) emit picked(valueAt(event->position().toPoint().y()));
}

PaletteGrid::PaletteGrid(QWidget* parent) : QWidget(parent) {}

void PaletteGrid::setColors(const std::vector<Rgb>& colors, int columns) {
  colors_ = colors;
  columns_ = std::max(columns, 1);
  // The selection is pulled back into range when the palette shrinks, and becomes 0 for an empty
  // palette.
  selected_ = std::clamp(selected_, 0, std::max(static_cast<int>(colors_.size()) - 1, 0));
  update();
}

void PaletteGrid::setCell(int index, Rgb color) {
  // An index out of range is ignored. The repaint covers the cell plus 2 pixels so the selection
  // frame around it is redrawn too.
  if (index < 0 || index >= static_cast<int>(colors_.size())) return;
  colors_[index] = color;
  update(cellRect(index).adjusted(-2, -2, 2, 2));
}

void PaletteGrid::selectCell(int index) {
  selected_ = index;
  update();
}

QRect PaletteGrid::cellRect(int index) const {
  int rows = (static_cast<int>(colors_.size()) + columns_ - 1) / columns_;
  // Cell width is width/columns, and height is the same unless the rows do not fit. For example,
  // 300×228 with 15 columns and 225 colours gives cells 20 wide and 15 high.
  int w = width() / columns_, h = rows ? std::min(height() / rows, w) : w;
  return QRect((index % columns_) * w, (index / columns_) * h, w, h);
}

void PaletteGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int i = 0; i < static_cast<int>(colors_.size()); ++i) {
    QRect cell = cellRect(i).adjusted(1, 1, -1, -1);
    p.fillRect(cell, qcolor(colors_[i]));
    p.setPen(QColor(90, 90, 90));
    p.drawRect(cell.adjusted(0, 0, -1, -1));
  }
  // The selection frame is drawn after all cells so it lies over their borders. It is skipped when
  // the selected index is past the colours.
  if (selected_ < static_cast<int>(colors_.size())) {
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(cellRect(selected_).adjusted(1, 1, -1, -1));
  }
}

void PaletteGrid::mousePressEvent(QMouseEvent* event) {
  for (int i = 0; i < static_cast<int>(colors_.size()); ++i)
    if (cellRect(i).contains(event->position().toPoint())) {
      selectCell(i);
      emit cellClicked(i);
      return;
    }
}

}  // namespace corvina
