#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "config/dialog_templates.h"
#include "config/options_page.h"
#include "config/resolution_list.h"
#include "dialog_fixture.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {

DisplayModeRecord mode(int w, int h, int bits) {
  return {w, h, bits, std::to_string(w) + " x " + std::to_string(h) + " x " + std::to_string(bits) + " - Hardware"};
}

DisplayModeTable table(std::vector<DisplayModeRecord> modes) {
  DisplayModeTable t;
  t.modes = std::move(modes);
  return t;
}

TEST(FillResolutions, ListsTheModesOfTheDepthAndFallsBack) {
  struct Case {
    const char* what;
    std::vector<DisplayModeRecord> modes;
    int depth;
    int screen;
    int listed, depthAfter, screenAfter;
    bool disabled32;
    int currentMode;
  };
  const std::vector<DisplayModeRecord> both = {mode(640, 480, 16), mode(800, 600, 32), mode(1024, 768, 16),
                                               mode(1024, 768, 32), mode(1280, 720, 16)};
  const Case cases[] = {
      {"16-bit modes in order", both, kDepth16, 2, 3, kDepth16, 2, false, 2},
      {"32-bit modes", both, kDepth32, 1, 2, kDepth32, 1, false, 1},
      {"screen cut to the modes listed", both, kDepth32, 3, 2, kDepth32, 2, false, 3},
      {"default entry keeps the default mode", both, kDepth16, 0, 3, kDepth16, 0, false, -1},
      {"no 32-bit modes: down to 16", {mode(640, 480, 16), mode(800, 600, 16)}, kDepth32, 1, 2, kDepth16, 1, true, 0},
      {"no modes at all", {}, kDepth32, 4, 0, kDepth16, 0, true, -1},
      {"24 bits is never listed", both, kDepth24, 1, 0, kDepth16, 0, false, -1},
  };
  for (const Case& c : cases) {
    DisplayModeTable t = table(c.modes);
    std::uint8_t screen = static_cast<std::uint8_t>(c.screen);
    ResolutionList list = fillResolutions(t, c.depth, screen, "Default System Resolution");
    EXPECT_EQ(list.modesListed, c.listed) << c.what;
    EXPECT_EQ(list.entries.size(), static_cast<std::size_t>(c.listed + 1)) << c.what;
    EXPECT_EQ(list.entries[0], "Default System Resolution") << c.what;
    EXPECT_EQ(list.depth, c.depthAfter) << c.what;
    EXPECT_EQ(screen, c.screenAfter) << c.what;
    EXPECT_EQ(list.depth32Disabled, c.disabled32) << c.what;
    EXPECT_EQ(t.currentMode, c.currentMode) << c.what;
  }
  DisplayModeTable t = table(both);
  std::uint8_t screen = 2;
  fillResolutions(t, kDepth16, screen, "");
  EXPECT_EQ(t.wantedMode.width, 1024);
  screen = 0;
  fillResolutions(t, kDepth32, screen, "");
  EXPECT_EQ(t.wantedMode.width, 640);
  EXPECT_EQ(t.wantedMode.bitsPerPixel, 32);
}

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

TEST_F(OptionsPageTest, ButtonsAndSwitchesWriteTheLiveSettings) {
  RecordingOwner owner;
  settings().limit60 = true;
  auto d = openDialog(1, &owner);
  button(*d, 1130).click();
  EXPECT_EQ(settings().windMode, 1);
  button(*d, 1142).click();
  EXPECT_EQ(settings().viewMode, 3);
  button(*d, 1139).click();
  EXPECT_EQ(settings().viewMode, 0);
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
