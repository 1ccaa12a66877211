#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "config/dialog_templates.h"
#include "config/options_page.h"
#include "dialog/display_mode_fixture.h"
#include "dialog/resolution_list.h"
#include "dialog_fixture.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {

class OptionsPageTest : public DialogTest {
 protected:
  QWidget& page(SettingsDialog& d) { return *d.pageWindow(kOptionsPage); }
  QAbstractButton& button(SettingsDialog& d, int id) { return *control<QAbstractButton>(page(d), id); }
};

TEST_F(OptionsPageTest, SixteenBitDeviceDisablesThirtyTwoAndLowersTheDepth) {
  DisplayModeTable modes = table({mode(640, 480, 16), mode(800, 600, 16)});
  settings().screenBitMode = kDepth32;
  settings().screen = 3;
  auto d = openDialog(1, nullptr, &modes);
  EXPECT_FALSE(button(*d, kDepth32Button).isEnabled());
  EXPECT_FALSE(button(*d, kDepth32Button).isChecked());
  EXPECT_TRUE(button(*d, kDepth16Button).isChecked());
  EXPECT_TRUE(button(*d, kDepth24Button).isHidden());
  EXPECT_EQ(settings().screenBitMode, kDepth16);
  EXPECT_EQ(settings().screen, 2);
  auto* list = control<QComboBox>(page(*d), kResolutionList);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0), "Default System Resolution");
  EXPECT_EQ(list->itemText(2), "800 x 600 x 16 - Hardware");
  EXPECT_EQ(list->currentIndex(), 2);
}

TEST_F(OptionsPageTest, ProbingThirtyTwoBitsKeepsTheChosenSixteenBitEntry) {
  DisplayModeTable modes = table({mode(640, 480, 16), mode(800, 600, 16), mode(1024, 768, 16), mode(640, 480, 32)});
  settings().screenBitMode = kDepth16;
  settings().screen = 3;
  auto d = openDialog(1, nullptr, &modes);
  EXPECT_EQ(settings().screen, 3);
  EXPECT_EQ(modes.currentMode, 2);
  EXPECT_TRUE(button(*d, kDepth32Button).isEnabled());
}

// The template leaves the mode buttons' texts to the mode tables.
TEST_F(OptionsPageTest, EachModesButtonShowsItsLabelAndChecksTheStoredMode) {
  settings().windMode = WindMode::Blustery;
  settings().viewMode = ViewMode::CloseUp;
  auto d = openDialog(1, nullptr);
  for (const ModeRow<WindMode>& row : kWindModes) {
    QAbstractButton& b = button(*d, kFirstWind + static_cast<int>(row.mode));
    EXPECT_EQ(b.text().toStdString(), row.label);
    EXPECT_EQ(b.isChecked(), row.mode == WindMode::Blustery) << row.label;
  }
  for (const ModeRow<ViewMode>& row : kViewModes) {
    QAbstractButton& b = button(*d, kFirstCamera + static_cast<int>(row.mode));
    EXPECT_EQ(b.text().toStdString(), row.label);
    EXPECT_EQ(b.isChecked(), row.mode == ViewMode::CloseUp) << row.label;
  }
}

TEST_F(OptionsPageTest, ButtonsAndSwitchesWriteTheLiveSettings) {
  RecordingOwner owner;
  settings().limit60 = true;
  auto d = openDialog(1, &owner);
  button(*d, 1130).click();
  EXPECT_EQ(settings().windMode, WindMode::Windy);
  button(*d, 1142).click();
  EXPECT_EQ(settings().viewMode, ViewMode::Centered);
  button(*d, 1139).click();
  EXPECT_EQ(settings().viewMode, ViewMode::Scenic);
  const bool onTop = settings().onTop;
  button(*d, kOnTop).click();
  EXPECT_NE(settings().onTop, onTop);
  EXPECT_EQ(owner.calls.back(), "placement");
  button(*d, kMouseExit).click();
  EXPECT_EQ(settings().mouseExit, button(*d, kMouseExit).isChecked());
  button(*d, kFlagName).click();
  EXPECT_EQ(settings().flagInfoMode, button(*d, kFlagName).isChecked() ? 1 : 0);
  auto* slider = control<QSlider>(page(*d), kRateSlider);
  button(*d, kLimitRate).click();
  EXPECT_FALSE(settings().limit60);
  EXPECT_EQ(owner.calls.back(), "stop");
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_FALSE(control<QLabel>(page(*d), kRateLabel)->isEnabled());
  button(*d, kLimitRate).click();
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(owner.calls.back(), "start " + std::to_string(settings().mSecPerFrame));
}

TEST_F(OptionsPageTest, FrameRateSliderShowsTheRateObtained) {
  auto d = openDialog(1);
  auto* slider = control<QSlider>(page(*d), kRateSlider);
  auto* label = control<QLabel>(page(*d), kRateLabel);
  EXPECT_EQ(slider->minimum(), 1);
  EXPECT_EQ(slider->maximum(), 60);
  struct Case {
    int position, period;
    const char* shown;
  };
  for (Case c : {Case{1, 1000, "1"}, Case{30, 33, "30"}, Case{60, 16, "62"}, Case{50, 20, "50"}}) {
    slider->setValue(c.position);
    EXPECT_EQ(settings().mSecPerFrame, c.period) << c.position;
    EXPECT_EQ(label->text(), c.shown) << c.position;
  }
}

}  // namespace
}  // namespace wavenel::test
