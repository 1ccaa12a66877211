// The frame's wind, without a device: the scene hands the settings' modes
// to the wind.

#include <gtest/gtest.h>

#include <cmath>

#include "flag/cloth_simulation.h"
#include "flag/wind.h"
#include "platform/clock.h"
#include "scene/flag_saver_app.h"
#include "shell/recording_host.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {

TEST(SceneWind, TheFrameReadsTheWindModeFromTheSettings) {
  settings() = SaverSettings{};
  settings().windMode = WindMode::Windy;  // Windy
  windState() = WindState{};
  RecordingHost host;
  ManualClock clock{1000};
  FlagSaverApp app{host, clock};
  app.advanceScene();
  // Windy blows at 1.1 along the default direction (1, 0.1, 0).
  EXPECT_NEAR(clothSimulation().wind.x, 1.1 / std::sqrt(1.01), 1e-6);
  settings() = SaverSettings{};
}

}  // namespace
}  // namespace wavenel::test
