// The colour picker window: opening, OK and Cancel, the hue check, the
// readout, picking in the field and the custom colours file.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "loaderconfig/color_box.h"
#include "loaderconfig/color_box_parts.h"
#include "tests/ui_fixture.h"

namespace corvina::testing {
namespace {

// Each test gets the fixture's temporary folder, with the custom colours file in its app folder,
// and a fresh picker.
class ColorBoxTest : public MainWindowFixture {
 protected:
  std::filesystem::path customFile() const { return folder.path() / "app" / "usercolors.cps"; }
  ColorBox box;
};

TEST_F(ColorBoxTest, OpensWithTheRowsColourAndOkHandsItBackUnchanged) {
  std::vector<std::pair<int, LoaderSetup::ColorTexts>> chosen;
  QObject::connect(&box, &ColorBox::colorChosen,
                   [&](int position, const LoaderSetup::ColorTexts& c) { chosen.push_back({position, c}); });
  // Opened with blue for row position 3, so the old-colour swatch shows blue and the hue field
  // reads 240.
  box.editSelectedColorColor(0, 0, 255, 3);
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(box.lblOldColor->color(), (Rgb{0, 0, 255}));
  EXPECT_EQ(box.txtH->text(), "240");
  // Command1 is OK: it reports the row position with the field texts and hides the window.
  box.Command1_Click();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].first, 3);
  EXPECT_EQ(chosen[0].second, (LoaderSetup::ColorTexts{"0", "0", "255"}));
  EXPECT_FALSE(box.isVisible());

  // Field texts that are no colour component come back as whole numbers.
  box.editSelectedColorColor(1, 2, 3, 1);
  // "abc" reads as 0, "400" is clamped to 255, and the untouched blue field keeps 3.
  box.Text1->setText("abc");
  box.Text2->setText("400");
  box.Command1_Click();
  EXPECT_EQ(chosen[1].second, (LoaderSetup::ColorTexts{"0", "255", "3"}));
}

TEST_F(ColorBoxTest, HueOutsideWholeZeroTo360IsRefused) {
  // Each bad hue (too high, negative or fractional) shows the same message when the field loses
  // focus.
  for (const char* bad : {"400", "-1", "12.5"}) {
    dialogs.expectMessage("Enter an Integer Value Between 0 and 360");
    box.txtH->setText(bad);
    box.txtH_LostFocus();
  }
  dialogs.verifyAllShown();
  box.optS->setChecked(true);
  // A valid hue of 120 gives pure green, which is written into the red, green and blue fields.
  box.txtH->setText("120");
  box.txtH_LostFocus();
  EXPECT_EQ(box.newColor(), (Rgb{0, 255, 0}));
  EXPECT_EQ((QStringList{box.Text1->text(), box.Text2->text(), box.Text3->text()}), (QStringList{"0", "255", "0"}));
}

TEST_F(ColorBoxTest, FieldsSwatchesAndReadoutFollowThePick) {
  box.editSelectedColorColor(255, 5, 0, 1);
  // The readout gives the decimal components, then the hex value of the selected-colour swatch.
  box.showReadout(box.lblSelColor);
  EXPECT_EQ(box.lblReadout->text(), "R: 255\nG: 5\nB: 0\nHex: #FF0500");
  // Saturation and brightness are percentages.
  box.txtB->setText("50");
  emit box.txtB->textEdited("50");
  EXPECT_EQ(box.newColor().red, 128);
  // In the H mode the field is saturation across and brightness down.
  double h, s, b;
  // The field's top-right corner is full saturation and full brightness.
  box.picker->valuesAt(QPoint(box.picker->width() - 1, 0), h, s, b);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(b, 100);
  box.optB->setChecked(true);
  // In the B mode the bottom-left corner gives hue 0 and saturation 0.
  box.picker->valuesAt(QPoint(0, box.picker->height() - 1), h, s, b);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
}

TEST_F(ColorBoxTest, CustomColoursStartBlackAndAddKeeps225InTheFile) {
  box.editSelectedColorColor(10, 20, 30, 1);
  // Command3 switches to the preset view, which opens on the 225 custom colours. With no file they
  // are all black.
  box.Command3_Click();
  EXPECT_TRUE(box.presetView());
  EXPECT_EQ(box.Command3->text(), "&Picker");
  EXPECT_EQ(box.cmbPreset->currentText(), "Custom...");
  EXPECT_TRUE(box.cmdADD->isVisible());
  ASSERT_EQ(box.palette->colors().size(), 225u);
  for (Rgb c : box.palette->colors()) ASSERT_EQ(c, (Rgb{0, 0, 0}));

  box.palette->selectCell(17);
  // Add stores the current colour in cell 17 and writes all 225 lines, each ending in CR LF, so
  // getline leaves a CR on each. Here 10 + 5120 + 1966080 = 1971210.
  box.cmdADD_Click();
  std::ifstream in(customFile(), std::ios::binary);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 225u);
  EXPECT_EQ(lines[17], std::to_string(10 + 20 * 256 + 30 * 65536) + "\r");

  // Index 3 is a 216-colour preset, where Add is hidden. Switching back restores the Preset
  // caption.
  box.cmbPreset->setCurrentIndex(3);
  box.cmbPreset_Click();
  EXPECT_EQ(box.palette->colors().size(), 216u);
  EXPECT_FALSE(box.cmdADD->isVisible());
  box.Command3_Click();
  EXPECT_FALSE(box.presetView());
  EXPECT_EQ(box.Command3->text(), "&Preset");

  ColorBox again;  // a new picker reads the colour back from the file
  again.Command3_Click();
  EXPECT_EQ(again.palette->colors()[17], (Rgb{10, 20, 30}));
}

}  // namespace
}  // namespace corvina::testing
