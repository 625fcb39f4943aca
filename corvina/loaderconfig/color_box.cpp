/*
 * Builds and runs the Color Box window. A stacked left pane shows either the HSB field with its
 * side bar or a preset palette; the right side holds the swatches, the readout, the RGB and HSB
 * fields and the buttons. The current colour is kept both as color_ and as
 * hue_/saturation_/brightness_. Every change goes through setFromHsb, setFromRgb, rgbEdited or
 * hsbEdited, which update both forms and then call refreshFields to push them to the fields, the
 * New swatch, the field and the bar. editSelectedColorColor opens the window for a row position,
 * and OK emits colorChosen with that position before closing.
 */
#include "color_box.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>

#include "loaderconfig/color_box_parts.h"
#include "loaderconfig/loader_editor.h"
#include "loaderconfig/number_text.h"
#include "program/message_box.h"

namespace corvina {
namespace {

// The extra constructor arguments come before the parent, which then owns the widget. The widget
// is named and given a fixed geometry.
template <typename T, typename... Args>
T* make(QWidget* parent, const char* name, QRect geometry, Args&&... args) {
  T* w = new T(std::forward<Args>(args)..., parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

// Lays out one row: a caption label, a 44-pixel edit and a unit label starting at x. Only the edit
// is returned; the parent owns the labels.
QLineEdit* field(QWidget* parent, const char* name, const char* caption, const char* unit, int x, int y,
                 const char* text) {
  make<QLabel>(parent, "", QRect(x, y + 3, 18, 20), caption);
  auto* edit = make<QLineEdit>(parent, name, QRect(x + 20, y, 44, 24), text);
  make<QLabel>(parent, "", QRect(x + 68, y + 3, 14, 20), unit);
  return edit;
}

QString text(int value) { return QString::number(value); }

}  // namespace

// Qt::Window makes the box its own top-level window even when it has a parent.
ColorBox::ColorBox(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("Form1");
  setWindowTitle("Color Box");
  setFixedSize(530, 318);

  // Left: the picker (field and side bar) or, in the preset view, a palette.
  views_ = make<QStackedWidget>(this, "views", QRect(10, 10, 300, 260));
  auto* pickerView = new QWidget(views_);
  picker = make<HsbField>(pickerView, "picker", QRect(0, 0, 256, 256));
  sideBar = make<HsbSideBar>(pickerView, "sideBar", QRect(266, 0, 30, 256));
  auto* presetView = new QWidget(views_);
  palette = make<PaletteGrid>(presetView, "palette", QRect(0, 0, 300, 228));
  cmbPreset = make<QComboBox>(presetView, "cmbPreset", QRect(0, 232, 300, 26));
  // The item order matters: cmbPreset_Click treats index 0 as Custom and index 3 as the safe
  // palette.
  cmbPreset->addItems({"Custom...", "Microsoft\u00ae Internet Explorer", "Netscape Navigator (TM)", "Safe Palette (216)"});
  // The picker page is index 0 and the preset page is index 1; presetView and Command3_Click rely
  // on this order.
  views_->addWidget(pickerView);
  views_->addWidget(presetView);

  // Right: swatches, the readout, the fields and the buttons.
  const int x = 324;
  make<QLabel>(this, "", QRect(x, 6, 60, 16), "Old");
  make<QLabel>(this, "", QRect(x + 66, 6, 60, 16), "New");
  lblOldColor = make<ColorSwatch>(this, "lblOldColor", QRect(x, 24, 60, 40));
  lblSelColor = make<ColorSwatch>(this, "lblSelColor", QRect(x + 66, 24, 60, 40));
  lblADDColor = make<ColorSwatch>(this, "lblADDColor", QRect(x + 132, 24, 60, 40));
  lblReadout = make<QLabel>(this, "lblReadout", QRect(x, 68, 120, 62));
  lblReadout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  optH = make<QRadioButton>(this, "optH", QRect(x, 134, 18, 24));
  optS = make<QRadioButton>(this, "optS", QRect(x, 162, 18, 24));
  optB = make<QRadioButton>(this, "optB", QRect(x, 190, 18, 24));
  // Hue starts on the side bar, so mode() starts at 0.
  optH->setChecked(true);
  txtH = field(this, "txtH", "H:", "\u00b0", x + 20, 134, "0");
  txtS = field(this, "txtS", "S:", "%", x + 20, 162, "100");
  txtB = field(this, "txtB", "B:", "%", x + 20, 190, "100");
  Text1 = field(this, "Text1", "R:", "", x + 112, 134, "255");
  Text2 = field(this, "Text2", "G:", "", x + 112, 162, "0");
  Text3 = field(this, "Text3", "B:", "", x + 112, 190, "0");

  Command1 = make<QPushButton>(this, "Command1", QRect(x, 236, 94, 30), "O&K");
  Command2 = make<QPushButton>(this, "Command2", QRect(x + 100, 236, 94, 30), "&Cancel");
  Command3 = make<QPushButton>(this, "Command3", QRect(x, 274, 94, 30), "&Preset");
  cmdADD = make<QPushButton>(this, "cmdADD", QRect(x + 100, 274, 94, 30), " << Add    ");
  Command1->setDefault(true);
  // The Add button and its swatch stay hidden until the Custom preset is shown.
  showAddButton(false);

  connect(Command1, &QPushButton::clicked, this, &ColorBox::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &ColorBox::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &ColorBox::Command3_Click);
  connect(cmdADD, &QPushButton::clicked, this, &ColorBox::cmdADD_Click);
  // activated fires only when the user makes a choice; Command3_Click calls cmbPreset_Click itself
  // after setting the index.
  connect(cmbPreset, &QComboBox::activated, this, [this](int) { cmbPreset_Click(); });
  // Only the option being switched on redraws, so one switch refreshes once instead of twice.
  for (QRadioButton* option : {optH, optS, optB})
    connect(option, &QRadioButton::toggled, this, [this](bool on) {
      if (on) setFromHsb(hue_, saturation_, brightness_);
    });
  for (QLineEdit* rgb : {Text1, Text2, Text3}) connect(rgb, &QLineEdit::textEdited, this, &ColorBox::rgbEdited);
  // txtH is left out here: the hue is checked through the event filter when its field loses focus,
  // not on each keystroke.
  for (QLineEdit* hsb : {txtS, txtB}) connect(hsb, &QLineEdit::textEdited, this, &ColorBox::hsbEdited);
  txtH->installEventFilter(this);
  connect(picker, &HsbField::picked, this, &ColorBox::setFromHsb);
  // The bar value replaces only the component the current mode names. For example, in mode 1 a
  // value of 40 sets saturation to 40 and keeps hue and brightness.
  connect(sideBar, &HsbSideBar::picked, this, [this](double v) {
    setFromHsb(mode() == 0 ? v : hue_, mode() == 1 ? v : saturation_, mode() == 2 ? v : brightness_);
  });
  connect(palette, &PaletteGrid::cellClicked, this, [this](int i) { setFromRgb(palette->colors().at(i)); });
  for (ColorSwatch* swatch : {lblOldColor, lblSelColor, lblADDColor})
    connect(swatch, &ColorSwatch::clicked, this, [this, swatch] { showReadout(swatch); });

  // The window starts on pure red, and the Old swatch shows the same colour.
  setFromRgb({255, 0, 0});
  lblOldColor->setColor(color_);
}

// rgbEdited is called directly here, so sender() gives no field and refreshFields rewrites all of
// them. The Old swatch then takes the parsed colour. raise and activateWindow bring an already
// open box to the front.
void ColorBox::editSelectedColorColor(int red, int green, int blue, int position) {
  Text1->setText(text(red));
  Text2->setText(text(green));
  Text3->setText(text(blue));
  rgbEdited();
  lblOldColor->setColor(color_);
  position_ = position;
  show();
  raise();
  activateWindow();
}

// The remembered row is adjusted through positionAfterRemoval, so OK still targets the same row
// after deletions above it.
void ColorBox::rowRemoved(int row) { position_ = positionAfterRemoval(position_, row); }

int ColorBox::mode() const { return optS->isChecked() ? 1 : optB->isChecked() ? 2 : 0; }

bool ColorBox::presetView() const { return views_->currentIndex() == 1; }

void ColorBox::setFromHsb(double hue, double saturation, double brightness) {
  hue_ = hue, saturation_ = saturation, brightness_ = brightness;
  color_ = hsbToRgb(hue, saturation, brightness);
  refreshFields(nullptr);
}

void ColorBox::setFromRgb(Rgb color) {
  color_ = color;
  Hsb hsb = rgbToHsb(color);
  hue_ = hsb.hue, saturation_ = hsb.saturation, brightness_ = hsb.brightness;
  refreshFields(nullptr);
}

// The field being typed in is excluded from the refresh, so its text is not rewritten under the
// cursor. Each component text goes through colorComponent.
void ColorBox::rgbEdited() {
  auto* edited = qobject_cast<QLineEdit*>(sender());
  color_ = {colorComponent(Text1->text().toStdString()), colorComponent(Text2->text().toStdString()),
            colorComponent(Text3->text().toStdString())};
  Hsb hsb = rgbToHsb(color_);
  hue_ = hsb.hue, saturation_ = hsb.saturation, brightness_ = hsb.brightness;
  refreshFields(edited);
}

void ColorBox::hsbEdited() {
  // Saturation and brightness are typed as percentages.
  saturation_ = integerPart(txtS->text().toStdString(), 0, 100);
  brightness_ = integerPart(txtB->text().toStdString(), 0, 100);
  // The hue comes from hue_, the last value accepted from txtH, the field or the bar.
  color_ = hsbToRgb(hue_, saturation_, brightness_);
  refreshFields(qobject_cast<QLineEdit*>(sender()));
}

// The hue field shows the rounded hue modulo 360, so 359.6 rounds to 360 and is displayed as 0.
void ColorBox::refreshFields(QLineEdit* except) {
  auto set = [except](QLineEdit* edit, int value) {
    if (edit != except) edit->setText(text(value));
  };
  set(Text1, color_.red);
  set(Text2, color_.green);
  set(Text3, color_.blue);
  set(txtH, static_cast<int>(std::lround(hue_)) % 360);
  set(txtS, static_cast<int>(std::lround(saturation_)));
  set(txtB, static_cast<int>(std::lround(brightness_)));
  lblSelColor->setColor(color_);
  picker->showColor(mode(), hue_, saturation_, brightness_);
  sideBar->showColor(mode(), hue_, saturation_, brightness_);
}

bool ColorBox::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the field for another control of the picker checks it; the
  // window losing the focus to another window does not.
  if (watched == txtH && event->type() == QEvent::FocusOut) {
    Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) txtH_LostFocus();
  }
  // The event still reaches the normal handling, so the focus change itself goes ahead.
  return QWidget::eventFilter(watched, event);
}

// An invalid hue shows kHueMessage and leaves hue_ unchanged. A valid one is read with integerPart
// limited to 0..360.
void ColorBox::txtH_LostFocus() {
  if (!isValidHue(txtH->text().toStdString())) {
    MsgBox(kHueMessage);
    // Back to the field once the focus change that brought us here is over.
    QTimer::singleShot(0, txtH, [this] { txtH->setFocus(); });
    return;
  }
  setFromHsb(integerPart(txtH->text().toStdString(), 0, 360), saturation_, brightness_);
}

// The field texts are sent rather than color_, together with whatever position_ holds, which is 0
// after forgetRow.
void ColorBox::Command1_Click() {
  emit colorChosen(position_, colorTextsOf(Text1->text().toStdString(), Text2->text().toStdString(),
                                           Text3->text().toStdString()));
  close();
}

void ColorBox::Command2_Click() { close(); }

void ColorBox::showAddButton(bool visible) {
  cmdADD->setVisible(visible);
  lblADDColor->setVisible(visible);
}

// Going to the presets selects Custom and loads it at once, and the Add swatch takes the current
// colour as the one to store. Going back to the picker calls setFromHsb so the field and the bar
// redraw for the current colour.
void ColorBox::Command3_Click() {
  if (!presetView()) {
    views_->setCurrentIndex(1);
    Command3->setText("&Picker");
    cmbPreset->setCurrentIndex(0);
    lblADDColor->setColor(color_);
    cmbPreset_Click();
  } else {
    views_->setCurrentIndex(0);
    Command3->setText("&Preset");
    setFromHsb(hue_, saturation_, brightness_);
    showAddButton(false);
  }
}

void ColorBox::cmbPreset_Click() {
  switch (cmbPreset->currentIndex()) {
    case 0: {
      // Each stored number becomes a colour through colorOfNumber, and the palette shows them in
      // 15 columns.
      CustomColors custom = readCustomColors(customColorsPath());
      std::vector<Rgb> colors;
      for (long n : custom) colors.push_back(colorOfNumber(n));
      palette->setColors(colors, 15);
      showAddButton(true);
      break;
    }
    case 3:
      palette->setColors(safePalette(), 18);
      showAddButton(false);
      break;
    // The browser presets only hide the Add controls and leave whatever palette was shown before.
    default:  // the browser presets leave the palette as it is
      showAddButton(false);
      break;
  }
}

// The Add swatch's colour goes into the selected cell. Then the first kCustomColors palette cells
// are saved, and custom{} zero-fills any slots beyond the palette's size.
void ColorBox::cmdADD_Click() {
  int cell = palette->selectedCell();
  palette->setCell(cell, lblADDColor->color());
  CustomColors custom{};
  const std::vector<Rgb>& colors = palette->colors();
  for (int i = 0; i < kCustomColors && i < static_cast<int>(colors.size()); ++i) custom[i] = colorNumber(colors[i]);
  // A failed write only shows a message; the palette keeps the new cell.
  if (!writeCustomColors(customColorsPath(), custom))
    MsgBox("The custom colours could not be saved.", platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
}

void ColorBox::showReadout(ColorSwatch* swatch) {
  Rgb c = swatch->color();
  // The readout sits 4 pixels below the swatch, moved left so its right edge stays inside the
  // window. For example, lblADDColor at x 456 with a 530-wide window and a 120-wide readout places
  // it at 410.
  lblReadout->move(std::min(swatch->x(), width() - lblReadout->width()), swatch->y() + swatch->height() + 4);
  lblReadout->setText(QString("R: %1\nG: %2\nB: %3\nHex: #%4")
                          .arg(c.red)
                          .arg(c.green)
                          .arg(c.blue)
                          .arg(QString::fromStdString(GetHexVal(c.red, c.green, c.blue))));
}

}  // namespace corvina
