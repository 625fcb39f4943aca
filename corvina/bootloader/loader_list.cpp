/*
 * Fills the Bootloader page's list and the Bootloader menu from loaderFileNames. Each item gets a
 * chip picture that drawChip paints in the style styleOf picks for its loaderPicture number. The
 * list always ends with the "Custom" item. That item uses the picture number just past
 * kOtherLoaderPicture, which falls to styleOf's default case.
 */
#include "loader_list.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "bootloader/loader_files.h"

namespace corvina::bootloader {
namespace {

struct PictureStyle {
  QColor colour;
  const char* label;
};

// Each known loader has its colour and its version on the chip; any other
// image is a grey chip with a question mark, "Custom" a folder-blue one.
PictureStyle styleOf(int picture) {
  switch (picture) {
    case 0: return {QColor(0x4a, 0x8f, 0xd8), "1"};
    case 1: return {QColor(0x3c, 0xa5, 0x5c), "2.3"};
    case 2: return {QColor(0xe0, 0x8a, 0x1e), "2.4"};
    case 3: return {QColor(0xb8, 0x3d, 0xc4), "2.5"};
    case kOtherLoaderPicture: return {QColor(0x80, 0x88, 0x94), "?"};
    default: return {QColor(0x37, 0x6a, 0xb3), "..."};
  }
}

// Draws on a transparent 64×64 pixmap. First come four pins on each side, at x 4 and x 52 and at y
// 14, 25, 36 and 47. Then the rounded body, from x 11 to 53, covers the pins' inner ends.
QPixmap drawChip(const PictureStyle& style) {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Pins on both sides, then the chip's body with the label.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xb0, 0xb6, 0xc0));
  for (int i = 0; i < 4; ++i) {
    p.drawRect(4, 14 + i * 11, 8, 5);
    p.drawRect(52, 14 + i * 11, 8, 5);
  }
  QLinearGradient body(0, 8, 0, 56);
  body.setColorAt(0, style.colour.lighter(130));
  body.setColorAt(1, style.colour.darker(120));
  p.setBrush(body);
  p.setPen(QPen(style.colour.darker(160), 2));
  p.drawRoundedRect(QRectF(11, 8, 42, 48), 6, 6);
  QFont font = p.font();
  font.setBold(true);
  // Labels longer than two characters, such as "2.3" or "...", get 14 pixels so they fit the
  // 42-pixel body, while "1" and "?" get 20.
  font.setPixelSize(QString(style.label).size() > 2 ? 14 : 20);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(11, 8, 42, 48), Qt::AlignCenter, style.label);
  return pixmap;
}

}  // namespace

QIcon loaderIcon(int picture) { return QIcon(drawChip(styleOf(picture))); }

void getLoaderFiles(QListWidget* list, QMenu* menu, QList<QAction*>& entries,
                    const std::function<void(const std::string&)>& onMenuEntry) {
  for (const std::string& name : loaderFileNames()) {
    QString caption = QString::fromStdString(name);
    auto* item = new QListWidgetItem(caption, list);
    QAction* entry = menu->addAction(caption);
    entry->setObjectName("addBoot");
    entry->setVisible(true);
    entries << entry;
    // The lambda holds its own copy of the name, so the entry still passes the right name after
    // the loop has moved on.
    QObject::connect(entry, &QAction::triggered, list, [onMenuEntry, name] { onMenuEntry(name); });
    item->setIcon(loaderIcon(loaderPicture(name)));
  }
  auto* custom = new QListWidgetItem(QString(kCustomItem), list);
  custom->setIcon(loaderIcon(kOtherLoaderPicture + 1));
}

}  // namespace corvina::bootloader
