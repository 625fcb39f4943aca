/*
 * Lays out the information panel from the captions that songInfoLines gives for an empty song, so
 * captions and values share one index order. The first nine values go into a two-column grid, with
 * the path in a line edit and the comments in a text box below it. GetSongInfo reads the file and
 * fills the widgets by the same indexes.
 */
#include "song_info_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "music/song_info.h"
#include "platform/events.h"
#include "platform/text_file.h"

namespace corvina::music {
namespace {

QString display(const std::string& text) { return QString::fromStdString(platform::fromWindows1252(text)); }

}  // namespace

SongInfoPanel::SongInfoPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("songInfoPanel");
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(54, 106, 179));
  colours.setColor(QPalette::WindowText, Qt::white);
  setPalette(colours);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(2);
  // Only the captions are used here, and the empty path keeps this from reading any file.
  const SongInfoLines captions = songInfoLines("", SongTag{}, StreamInfo{});
  for (int i = 0; i < 9; ++i) {
    grid->addWidget(new QLabel(QString::fromStdString(captions[size_t(i)].first), this), i % 5, (i / 5) * 2);
    auto* value = new QLabel(this);
    value->setObjectName(QString("songInfoValue%1").arg(i));
    value->hide();
    valueLabels.append(value);
    grid->addWidget(value, i % 5, (i / 5) * 2 + 1);
  }
  // Index 9 is Path on iPod and index 10 is Comments; both boxes span columns 1-4 below the grid.
  grid->addWidget(new QLabel(QString::fromStdString(captions[9].first), this), 5, 0);
  pathBox = new QLineEdit(this);
  pathBox->setReadOnly(true);
  grid->addWidget(pathBox, 5, 1, 1, 4);
  grid->addWidget(new QLabel(QString::fromStdString(captions[10].first), this), 6, 0, Qt::AlignTop);
  commentsBox = new QPlainTextEdit(this);
  commentsBox->setReadOnly(true);
  grid->addWidget(commentsBox, 6, 1, 1, 4);
  closeButton = new QPushButton("Close", this);
  closeButton->setObjectName("songInfoClose");
  // The Close button sits in row 0, column 4, a column that only it and the spanning boxes use.
  grid->addWidget(closeButton, 0, 4, Qt::AlignRight | Qt::AlignTop);
  connect(closeButton, &QPushButton::clicked, this, &SongInfoPanel::closeRequested);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
}

void SongInfoPanel::GetSongInfo(const std::string& path) {
  // The value labels start hidden and are shown here, before the read.
  for (QLabel* label : valueLabels) label->show();
  const SongInfoLines lines = readSongInfo(path);
  // Pending events are handled after the file read and before the texts are set.
  platform::DoEvents();
  // This relies on readSongInfo returning all eleven lines in caption order.
  for (int i = 0; i < 9; ++i) valueLabels[i]->setText(display(lines[size_t(i)].second));
  pathBox->setText(display(lines[9].second));
  // Tag texts end their lines with CR LF.
  commentsBox->setPlainText(display(lines[10].second).remove('\r'));
}

}  // namespace corvina::music
