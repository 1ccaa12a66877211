#include "dialog/dialog_model_fixture.h"
#include "dialog/display_mode_fixture.h"
#include "dialog/options_model.h"
#include "dialog/recording_owner.h"
#include "dialog/resolution_list.h"
#include "dialog/table_controls.h"
#include "settings/settings.h"
#include "library/languages.h"
#include "library/texts.h"

#include <algorithm>
#include <filesystem>

namespace wavenel::test {
namespace {

class OptionsModelTest : public DialogModelTest {
 protected:
  TableControls controls{{{kDepth16Button, kDepth32Button}, {kFirstWind, kFirstWind + 3}, {kFirstCamera, kFirstCamera + 3}}};
  // A click as the user makes it: a radio button becomes checked, a check box switches.
  void click(OptionsModel& model, int id, bool radio = false) {
    if (radio) controls.setChecked(id, true);
    else controls.controls[id].checked = !controls.at(id).checked;
    model.command(id);
  }
};

TEST_F(OptionsModelTest, SetUpShowsTheSettings) {
  SaverSettings& s = settings();
  s.onTop = true;
  s.limit60 = false;
  s.mouseExit = true;
  s.flagInfoMode = 1;
  s.windMode = WindMode::Blustery;
  s.viewMode = ViewMode::Centered;
  s.mSecPerFrame = 33;
  DisplayModeTable modes = table({mode(640, 480, 16), mode(800, 600, 32)});
  OptionsModel model(controls, nullptr, &modes);
  model.setUp();
  struct Case {
    int id;
    bool checked;
  };
  for (Case c : {Case{kOnTop, true}, Case{kLimitRate, false}, Case{kDisableSleep, false}, Case{kMouseExit, true},
                 Case{kFlagName, true}, Case{kFirstWind + 2, true}, Case{kFirstWind, false}, Case{kFirstCamera + 3, true},
                 Case{kDepth16Button, true}, Case{kDepth24Button, false}, Case{kDepth32Button, false}})
    EXPECT_EQ(controls.at(c.id).checked, c.checked) << c.id;
  EXPECT_FALSE(controls.at(kDepth24Button).visible);
  EXPECT_FALSE(controls.at(kDepth24Button).enabled);
  EXPECT_TRUE(controls.at(kDepth32Button).enabled);
  EXPECT_EQ(controls.at(kRateSlider).low, 1);
  EXPECT_EQ(controls.at(kRateSlider).high, 60);
  EXPECT_EQ(controls.at(kRateSlider).position, 30);
  EXPECT_EQ(controls.at(kRateLabel).text, "30");
  EXPECT_FALSE(controls.at(kRateSlider).enabled);  // the limit is off
  EXPECT_EQ(controls.at(kResolutionList).entries,
            (std::vector<std::string>{"Default System Resolution", "640 x 480 x 16 - Hardware"}));
}

TEST_F(OptionsModelTest, ASixteenBitDeviceLowersAStoredThirtyTwo) {
  DisplayModeTable modes = table({mode(640, 480, 16), mode(800, 600, 16)});
  settings().screenBitMode = kDepth32;
  settings().screen = 3;
  OptionsModel model(controls, nullptr, &modes);
  model.setUp();
  EXPECT_FALSE(controls.at(kDepth32Button).enabled);
  EXPECT_FALSE(controls.at(kDepth32Button).checked);
  EXPECT_TRUE(controls.at(kDepth16Button).checked);
  EXPECT_EQ(settings().screenBitMode, kDepth16);
  EXPECT_EQ(settings().screen, 2);
  EXPECT_EQ(controls.at(kResolutionList).position, 2);
}

TEST_F(OptionsModelTest, ChoosingThirtyTwoBitsRefillsTheListAndKeepsTheEntryInRange) {
  DisplayModeTable modes = table({mode(640, 480, 16), mode(800, 600, 16), mode(1024, 768, 16), mode(640, 480, 32)});
  settings().screen = 3;
  OptionsModel model(controls, nullptr, &modes);
  model.setUp();
  EXPECT_EQ(modes.currentMode, 2);
  click(model, kDepth32Button, true);
  EXPECT_EQ(settings().screenBitMode, kDepth32);
  EXPECT_EQ(controls.at(kResolutionList).entries.size(), 2u);
  EXPECT_EQ(settings().screen, 1);
  EXPECT_EQ(modes.currentMode, 3);
  controls.setPosition(kResolutionList, 0);
  model.command(kResolutionList);
  EXPECT_EQ(settings().screen, 0);
}

TEST_F(OptionsModelTest, ButtonsAndSwitchesWriteTheLiveSettings) {
  RecordingOwner owner;
  settings().limit60 = true;
  OptionsModel model(controls, &owner, nullptr);
  model.setUp();
  click(model, kFirstWind + 1, true);
  EXPECT_EQ(settings().windMode, WindMode::Windy);
  click(model, kFirstCamera + 3, true);
  EXPECT_EQ(settings().viewMode, ViewMode::Centered);
  click(model, kFirstCamera, true);
  EXPECT_EQ(settings().viewMode, ViewMode::Scenic);
  const bool onTop = settings().onTop;
  click(model, kOnTop);
  EXPECT_NE(settings().onTop, onTop);
  EXPECT_EQ(owner.calls.back(), "placement");
  click(model, kMouseExit);
  EXPECT_EQ(settings().mouseExit, controls.at(kMouseExit).checked);
  click(model, kFlagName);
  EXPECT_EQ(settings().flagInfoMode, controls.at(kFlagName).checked ? 1 : 0);
  click(model, kLimitRate);
  EXPECT_FALSE(settings().limit60);
  EXPECT_EQ(owner.calls.back(), "stop");
  EXPECT_FALSE(controls.at(kRateSlider).enabled);
  EXPECT_FALSE(controls.at(kRateLabel).enabled);
  click(model, kLimitRate);
  EXPECT_TRUE(controls.at(kRateSlider).enabled);
  EXPECT_EQ(owner.calls.back(), "start " + std::to_string(settings().mSecPerFrame));
}

TEST_F(OptionsModelTest, TheRateSliderShowsTheRateObtained) {
  OptionsModel model(controls, nullptr, nullptr);
  model.setUp();
  struct Case {
    int position, period;
    const char* shown;
  };
  for (Case c : {Case{1, 1000, "1"}, Case{30, 33, "30"}, Case{60, 16, "62"}, Case{50, 20, "50"}}) {
    controls.setPosition(kRateSlider, c.position);
    model.rateMoved(c.position);
    EXPECT_EQ(settings().mSecPerFrame, c.period) << c.position;
    EXPECT_EQ(controls.at(kRateLabel).text, c.shown) << c.position;
  }
}

// The language list: the system's language, then each language that has
// a module, by its own name; a choice is stored packed, the system's as 0.
TEST_F(OptionsModelTest, TheLanguageListOffersTheModulesAndStoresTheChoice) {
  initTexts(WAVENEL_PROGRAM_DIR, {});
  settings().language = packLanguage("ja");
  OptionsModel model(controls, nullptr, nullptr);
  model.setUp();
  const std::vector<std::string>& names = controls.at(kLanguageList).entries;
  ASSERT_GE(names.size(), 11u);
  EXPECT_EQ(names.front(), "System default");
  const auto japanese = std::find(names.begin(), names.end(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // 日本語
  ASSERT_NE(japanese, names.end());
  EXPECT_EQ(controls.at(kLanguageList).position, japanese - names.begin());
  const auto german = std::find(names.begin(), names.end(), "Deutsch");
  ASSERT_NE(german, names.end());
  controls.setPosition(kLanguageList, static_cast<int>(german - names.begin()));
  model.command(kLanguageList);
  EXPECT_EQ(unpackLanguage(settings().language), "de");
  controls.setPosition(kLanguageList, 0);
  model.command(kLanguageList);
  EXPECT_EQ(settings().language, 0);
  initTexts(std::filesystem::path(), {});
}

}  // namespace
}  // namespace wavenel::test
