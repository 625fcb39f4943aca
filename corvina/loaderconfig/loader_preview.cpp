/*
 * Draws a LoaderPreviewModel's state, converting the model's twip geometry to pixels, and turns
 * mouse, key and timer events into model calls. The model reports changes through its onChange
 * callback. That callback starts the one-second timer when the model enables it, places or hides
 * the Text1 edit box, and repaints. Text typed in Text1 goes to the model together with the entry
 * list set by setEntryList, and entriesEdited tells the page to refresh its list.
 */
#include "loader_preview.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "controls/theme.h"

namespace corvina {
namespace {

using controls::toPixels;
using controls::toTwips;

QFont previewFont() {
  QFont font("Tahoma");
  font.setPointSizeF(9);
  return font;
}

QColor qcolor(Rgb c) { return QColor(c.red, c.green, c.blue); }

QRect pixels(const TwipRect& r) { return QRect(toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)); }

void drawLine(QPainter& p, const TwipLine& l) {
  p.drawLine(toPixels(l.x1), toPixels(l.y1), toPixels(l.x2), toPixels(l.y2));
}

}  // namespace

LoaderPreview::LoaderPreview(QWidget* parent) : QWidget(parent) {
  setFixedSize(toPixels(LoaderPreviewModel::kWidth), toPixels(LoaderPreviewModel::kHeight));
  setFocusPolicy(Qt::ClickFocus);
  setFont(previewFont());
  const QFontMetrics metrics(previewFont());
  // The model measures captions in twips through this callback, using the same font the painter
  // uses, so its layout matches what is drawn.
  model_.setMeasure([metrics](const std::string& caption) {
    return std::pair<int, int>(toTwips(metrics.horizontalAdvance(QString::fromStdString(caption))),
                               toTwips(metrics.height()));
  });

  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Text1->setFont(previewFont());
  Text1->setFrame(false);
  Text1->hide();
  connect(Text1, &QLineEdit::textEdited, this, [this](const QString& text) {
    LoaderEntries none;
    // Before setEntryList is called, edits go against an empty local list, so the model still
    // updates but no entry can be renamed.
    if (model_.editTextChanged(text.toStdString(), entries_ ? *entries_ : none)) emit entriesEdited();
  });

  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] { model_.tick(); });
  model_.setOnChange([this] { modelChanged(); });
}

void LoaderPreview::modelChanged() {
  // The timer is only started here, once the model enables it. model_.tick then runs every second.
  if (model_.timerEnabled() && !Timer1.isActive()) Timer1.start();
  if (model_.editing()) {
    QRect box = pixels(model_.editBox());
    // The edit box is at least 40 pixels wide, even for a very short title.
    box.setWidth(std::max(box.width(), 40));
    Text1->setGeometry(box);
    Text1->show();
  } else if (Text1->isVisible()) {
    Text1->hide();
  }
  update();
}

void LoaderPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The paint order is background, selection bar, white lines, then the labels on top.
  p.fillRect(rect(), qcolor(model_.background()));
  p.fillRect(pixels(model_.selectionBar()), qcolor(model_.barColor()));
  p.setPen(Qt::white);
  for (const TwipLine& line : {model_.underline(), model_.topBorder(), model_.leftBorder(), model_.bottomBorder(),
                               model_.rightBorder()})
    drawLine(p, line);
  p.setFont(previewFont());
  auto label = [&p](const PreviewLabel& l, Qt::Alignment align) {
    if (l.visible) p.drawText(pixels(l.rect), align | Qt::TextSingleLine, QString::fromStdString(l.caption));
  };
  label(model_.title(), Qt::AlignLeft | Qt::AlignTop);
  label(model_.countdown(), Qt::AlignLeft | Qt::AlignTop);
  // Item rows are 255 twips high; the titles sit in the middle of theirs.
  for (int i = 1; i <= model_.itemCount(); ++i) {
    PreviewLabel row = model_.item(i);
    row.rect.height = LoaderPreviewModel::kRowHeight;
    row.rect.width += 15;
    label(row, Qt::AlignLeft | Qt::AlignVCenter);
  }
}

void LoaderPreview::mousePressEvent(QMouseEvent* event) {
  setFocus();
  // Pixels are converted to twips for hit testing. A positive result is a 1-based item; anything
  // else counts as a click on the background.
  int item = model_.itemAt(toTwips(event->position().toPoint().x()), toTwips(event->position().toPoint().y()));
  if (item > 0) {
    model_.clickItem(item);
    Text1->setText(QString::fromStdString(model_.editText()));
    Text1->setFocus();
  } else
    model_.clickBackground();
}

void LoaderPreview::keyPressEvent(QKeyEvent* event) {
  // Only Up and Down go to the model; every other key gets QWidget's default handling.
  if (event->key() == Qt::Key_Down)
    model_.keyDown(LoaderPreviewModel::kKeyDown);
  else if (event->key() == Qt::Key_Up)
    model_.keyDown(LoaderPreviewModel::kKeyUp);
  else
    QWidget::keyPressEvent(event);
}

}  // namespace corvina
