// The scene's part of the keyboard commands, without a device.

#include <gtest/gtest.h>

#include "flag/cloth_mesh.h"
#include "scene/flag_saver_app.h"
#include "scene/scene_state.h"
#include "shell/recording_host.h"
#include "settings/settings.h"
#include "shell/shell_commands.h"

namespace wavenel::test {
namespace {

class SceneCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings() = SaverSettings{};
    sceneState() = SceneState{};
    host.isFullScreen = false;
    app.handleMessage({MessageKind::Command, kCmdTuning});
    ASSERT_TRUE(app.tuningMode());
  }
  void TearDown() override { sceneState() = SceneState{}; }
  void command(std::uint16_t id, int times = 1) {
    for (int i = 0; i < times; ++i) app.handleMessage({MessageKind::Command, id});
  }

  RecordingHost host;
  ManualClock clock{1000};
  FlagSaverApp app{host, clock};
};

TEST_F(SceneCommandsTest, ColourStepsClampToTheUnitRange) {
  SceneState& s = sceneState();
  command(40076);  // ambient red up at 1.0
  EXPECT_EQ(s.ambientBrightness.x, 1.0f);
  command(40079, 2);
  EXPECT_FLOAT_EQ(s.ambientBrightness.x, 1.0f - 2.0f / 64);
  command(40091);
  EXPECT_FLOAT_EQ(s.ambientBrightness.y, 1.0f - 1.0f / 64);
  command(40088, 40);  // material colour all up from 0.5
  EXPECT_EQ(s.materialColour.z, 1.0f);
  command(40087, 70);
  EXPECT_EQ(s.materialColour.z, 0.0f);
  command(40093);
  EXPECT_FLOAT_EQ(s.specularFactor, 0.7f - 1.0f / 64);
}

TEST_F(SceneCommandsTest, LightAnglesWrapAndTurnTheLight) {
  SceneState& s = sceneState();
  s.lightAngleA = -180;
  command(40101);
  EXPECT_EQ(s.lightAngleA, 180.0f);
  command(40100);
  EXPECT_EQ(s.lightAngleA, -180.0f);
  s.lightAngleA = 90, s.lightAngleB = 0;
  command(40102);  // b to 1 degree; a stays 90
  EXPECT_NEAR(app.light().direction.x, 1.0f, 1e-6f);
  EXPECT_NEAR(app.light().direction.y, std::sin(3.14159265f / 180), 1e-6f);
  EXPECT_NEAR(app.light().direction.z, 0.0f, 1e-6f);
}

TEST_F(SceneCommandsTest, PlacementKeysMoveTheFlagInManualPlacement) {
  const Vector3 start = app.rotation().placement;
  command(40096, 2);
  command(40099);
  command(40094);
  EXPECT_EQ(settings().viewMode, ViewMode::Manual);
  EXPECT_FLOAT_EQ(app.rotation().placement.x, start.x + 0.3f);
  EXPECT_FLOAT_EQ(app.rotation().placement.y, start.y - 0.15f);
  EXPECT_FLOAT_EQ(app.rotation().placement.z, start.z + 0.15f);
  const Vector3 wind = windState().direction;
  command(40107);
  command(40110);
  EXPECT_FLOAT_EQ(windState().direction.y, wind.y + 0.15f);
  EXPECT_FLOAT_EQ(windState().direction.z, wind.z - 0.15f);
}

TEST_F(SceneCommandsTest, ModesOfTheFlagAndTheScene) {
  SceneState& s = sceneState();
  command(40045, 2);
  EXPECT_EQ(s.shadeSelector, 2);
  command(40045);
  EXPECT_EQ(s.shadeSelector, 0);
  command(40105);
  EXPECT_FALSE(s.flagTranslucent);
  command(40111);
  EXPECT_EQ(flagCloth().normalsDisplay, 1.0f);
  command(40112);
  EXPECT_EQ(flagCloth().normalsDisplay, 0.0f);
  command(40047);
  EXPECT_TRUE(s.debugView);
  const int pattern = flagCloth().trianglePattern;
  command(40104);
  EXPECT_EQ(flagCloth().trianglePattern, pattern >= 3 ? 0 : pattern + 1);
  flagCloth().trianglePattern = pattern;
}

TEST_F(SceneCommandsTest, WireframeNextAndDrop) {
  command(kCmdWireframe);
  EXPECT_EQ(sceneState().clearCounter, 3);
  EXPECT_EQ(app.wireframeIndex(), 1);
  command(kCmdNext);
  EXPECT_TRUE(app.rotation().nextRequest);
  command(kCmdDrop);
  EXPECT_TRUE(clothSimulation().dropped);
  clothSimulation().dropped = false;
  // Tuning keys do nothing once the tuning mode is off again.
  command(kCmdTuning);
  command(40047);
  EXPECT_FALSE(sceneState().debugView);
}

TEST_F(SceneCommandsTest, TheStatisticsPartOfTheScene) {
  const std::string line = app.tuningStatistics();
  // The triangle pattern, the cloth's columns and rows; ambient; the light's
  // angles and the material colour; the specular factor.
  EXPECT_EQ(line.substr(0, line.find("wind(")),
            "mesh: (3)34x15|amb(1.00,1.00,1.00) light(-50.00,-40.00 0.50,0.50,0.50) spec 0.70 ");
}

}  // namespace
}  // namespace wavenel::test
