/*
 * Paints the main window's decorative pieces by hand in paintEvent, and provides helpers that
 * create named controls. makeTitle makes a bold 21-point label with a "role" property of "title"
 * and sizes it to its text at the given spot. PagePicture fills a page with a vertical gradient
 * through pageBackColor, adds a radial shine for style 1 or more, and draws a rule unless style is
 * 2. IpodPicture scales a player body, a screen showing a boot menu and a click wheel to the
 * widget's size. PictureButton paints a green pill with a download arrow, repaints when the hover
 * state changes, and emits clicked on a left-button release inside it.
 */
#include "page_widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/theme.h"

namespace corvina {

using namespace controls;

// makeControl passes the text and then the parent to the QLabel constructor, so the label is
// created as a child already holding its text.
QLabel* makeTitle(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* title = makeControl<QLabel>(parent, name, text);
  title->setProperty("role", "title");
  QFont f = title->font();
  f.setPointSizeF(21);
  f.setBold(true);
  title->setFont(f);
  title->move(x, y);
  // adjustSize comes after setFont; sized any earlier, the label would keep the default font's
  // size and cut off the larger bold text.
  title->adjustSize();
  return title;
}

PagePicture::PagePicture(int style, QWidget* parent) : QWidget(parent), style_(style) {}

void PagePicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, height());
  fill.setColorAt(0, QColor(64, 118, 192));
  fill.setColorAt(0.35, pageBackColor());
  fill.setColorAt(1, QColor(44, 88, 156));
  // The gradient spans the full height: light blue at the top, the page colour at 35%, and darker
  // blue at the bottom.
  p.fillRect(rect(), fill);
  if (style_ >= 1) {
    // A soft shine behind the titles, like light on brushed metal.
    QRadialGradient shine(QPointF(width() * 0.85, 0), width() * 0.6);
    shine.setColorAt(0, QColor(255, 255, 255, 46));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(rect(), shine);
  }
  // Style 2 returns here, keeping the shine but dropping the rule. Style 0 skips the shine but
  // still gets the rule, and any other value of 1 or more gets both.
  if (style_ == 2) return;
  // A faint rule under the title area.
  p.setPen(QColor(255, 255, 255, 40));
  // The rule sits at a fixed y of 92, inset 24 pixels from each side, whatever the widget's
  // height.
  p.drawLine(24, 92, width() - 24, 92);
}

IpodPicture::IpodPicture(QWidget* parent) : QWidget(parent) {}

void IpodPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // An 8-pixel margin on every side leaves room for the shadow; a 200×400 widget gives a 184×384
  // body.
  qreal w = width() - 16, h = height() - 16;
  QRectF body(8, 8, w, h);

  // Drop shadow.
  p.setPen(Qt::NoPen);
  // Six rings, moved down 4 pixels and each 1 pixel wider than the next; at alpha 10 each, the
  // overlaps stack darker toward the body, which softens the edge.
  for (int i = 6; i > 0; --i) {
    p.setBrush(QColor(0, 0, 0, 10));
    p.drawRoundedRect(body.translated(0, 4).adjusted(-i, -i, i, i), 22 + i, 22 + i);
  }
  // White body with a steel back showing at the edge.
  QLinearGradient steel(body.topLeft(), body.topRight());
  steel.setColorAt(0, QColor(170, 176, 186));
  steel.setColorAt(0.5, QColor(236, 238, 242));
  steel.setColorAt(1, QColor(160, 166, 176));
  p.setBrush(steel);
  p.drawRoundedRect(body, 22, 22);
  // Insetting the white face by 3 pixels leaves a 3-pixel band of the steel gradient showing all
  // round.
  QRectF face = body.adjusted(3, 3, -3, -3);
  QLinearGradient white(face.topLeft(), face.bottomRight());
  white.setColorAt(0, QColor(255, 255, 255));
  white.setColorAt(1, QColor(232, 235, 240));
  p.setBrush(white);
  p.drawRoundedRect(face, 20, 20);

  // Screen.
  QRectF screen(face.left() + face.width() * 0.1, face.top() + face.height() * 0.07, face.width() * 0.8,
                face.height() * 0.42);
  p.setBrush(QColor(40, 44, 52));
  p.drawRoundedRect(screen.adjusted(-3, -3, 3, 3), 5, 5);
  QLinearGradient lcd(screen.topLeft(), screen.bottomLeft());
  lcd.setColorAt(0, QColor(236, 242, 250));
  lcd.setColorAt(1, QColor(196, 212, 232));
  p.setBrush(lcd);
  p.drawRect(screen);
  // The boot menu on the screen: a title bar and three items, one selected.
  QFont f = font();
  // The font follows the screen height at one ninth of it, never below 8 pixels; a 158.76-pixel
  // screen gives 17 pixels.
  f.setPixelSize(qMax(8, int(screen.height() / 9)));
  f.setBold(true);
  p.setFont(f);
  // A row is 1/6.5 of the screen height. Item i starts 1.6 + 1.3·i rows down, so the items sit at
  // 1.6, 2.9 and 4.2 rows, and the last ends at 5.3, inside the screen's 6.5.
  qreal row = screen.height() / 6.5;
  p.setPen(QColor(30, 40, 60));
  p.drawText(QRectF(screen.left(), screen.top() + 2, screen.width(), row), Qt::AlignCenter, "iPL Loader");
  p.setPen(QColor(120, 130, 150));
  p.drawLine(QPointF(screen.left() + 6, screen.top() + row + 3), QPointF(screen.right() - 6, screen.top() + row + 3));
  const char* items[] = {"Apple OS", "iPodLinux", "Disk Mode"};
  f.setBold(false);
  p.setFont(f);
  for (int i = 0; i < 3; ++i) {
    QRectF item(screen.left() + 8, screen.top() + row * (1.6 + i * 1.3), screen.width() - 16, row * 1.1);
    // Only the middle item is highlighted, drawn on the page colour with white text.
    if (i == 1) {
      p.setPen(Qt::NoPen);
      p.setBrush(pageBackColor());
      p.drawRoundedRect(item, 3, 3);
      p.setPen(Qt::white);
    } else {
      p.setPen(QColor(30, 40, 60));
    }
    p.drawText(item.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, items[i]);
  }

  // Click wheel.
  qreal d = face.width() * 0.66;
  // The wheel's diameter is 66% of the face width. It is centred across the face, with its bottom
  // 6% of the face height above the face's bottom edge.
  QRectF wheel(face.center().x() - d / 2, face.bottom() - face.height() * 0.06 - d, d, d);
  QRadialGradient wheelFill(wheel.center(), d / 2);
  wheelFill.setColorAt(0, QColor(250, 250, 252));
  wheelFill.setColorAt(1, QColor(226, 230, 236));
  p.setPen(QPen(QColor(200, 205, 214), 1));
  p.setBrush(wheelFill);
  p.drawEllipse(wheel);
  // The centre button is inset by 32% of d on each side, which leaves it 36% of the wheel's
  // diameter.
  QRectF button = wheel.adjusted(d * 0.32, d * 0.32, -d * 0.32, -d * 0.32);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(button);
  f.setPixelSize(qMax(7, int(d / 11)));
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(150, 156, 168));
  p.drawText(QRectF(wheel.left(), wheel.top() + d * 0.05, d, d * 0.2), Qt::AlignCenter, "MENU");
  p.drawText(QRectF(wheel.left(), wheel.bottom() - d * 0.24, d, d * 0.2), Qt::AlignCenter, QString::fromUtf8("\u25B6\u2759\u2759"));
  p.drawText(QRectF(wheel.left() + d * 0.04, wheel.center().y() - d * 0.1, d * 0.2, d * 0.2), Qt::AlignCenter,
             QString::fromUtf8("\u25C0\u25C0"));
  p.drawText(QRectF(wheel.right() - d * 0.24, wheel.center().y() - d * 0.1, d * 0.2, d * 0.2), Qt::AlignCenter,
             QString::fromUtf8("\u25B6\u25B6"));
}

PictureButton::PictureButton(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 1.5-pixel inset keeps the antialiased 1-pixel outline inside the widget's rect.
  QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0, hovered_ ? QColor(132, 226, 110) : QColor(112, 208, 92));
  fill.setColorAt(0.5, hovered_ ? QColor(60, 176, 52) : QColor(48, 158, 44));
  fill.setColorAt(1, QColor(34, 128, 34));
  p.setPen(QPen(QColor(20, 84, 24), 1));
  p.setBrush(fill);
  // A corner radius of half the height gives fully rounded ends at any width.
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  // Gloss on the upper half.
  QRectF gloss = r.adjusted(r.height() * 0.25, 2, -r.height() * 0.25, -r.height() * 0.55);
  QLinearGradient shine(gloss.topLeft(), gloss.bottomLeft());
  shine.setColorAt(0, QColor(255, 255, 255, 120));
  shine.setColorAt(1, QColor(255, 255, 255, 10));
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  p.drawRoundedRect(gloss, gloss.height() / 2, gloss.height() / 2);
  // A download arrow at the left end.
  qreal cx = r.left() + r.height() * 0.6, cy = r.center().y();
  p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(cx, cy - 8), QPointF(cx, cy + 6));
  p.drawLine(QPointF(cx - 6, cy), QPointF(cx, cy + 6));
  p.drawLine(QPointF(cx + 6, cy), QPointF(cx, cy + 6));
  p.drawLine(QPointF(cx - 8, cy + 10), QPointF(cx + 8, cy + 10));
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  // The signal fires only when the left button is released over the widget, so a press dragged off
  // before release does not click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void PictureButton::enterEvent(QEnterEvent*) {
  // update() schedules a repaint, so the lighter hover colours appear; leaveEvent brings the
  // normal ones back the same way.
  hovered_ = true;
  update();
}

void PictureButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace corvina
