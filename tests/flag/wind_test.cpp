#include "flag/wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flag/cloth_simulation.h"
#include "flag_fixtures.h"
#include "platform/clock.h"

namespace wavenel {
namespace {

using test::ScriptedRandom;

constexpr WindMode kGusty = WindMode::Gusty, kWindy = WindMode::Windy, kBlustery = WindMode::Blustery,
                   kHurricane = WindMode::Hurricane;
constexpr ViewMode kScenic = ViewMode::Scenic, kMacro = ViewMode::Macro, kCentered = ViewMode::Centered;
constexpr int kTop = 32767;   // r01 = 1, r11 = -1, an odd draw

class WindTest : public testing::Test {
 protected:
  // One update at now; returns the wind handed to the cloth.
  Vec3d update(std::uint32_t now, WindMode mode, ViewMode view = kScenic, WindSteering steering = {}) {
    clock.set(now);
    updateWind(wind, *cloth, WindInput{steering, mode, view}, clock, random);
    return cloth->wind;
  }

  std::unique_ptr<ClothSimulation> cloth = std::make_unique<ClothSimulation>();
  WindState wind;
  ManualClock clock;
  ScriptedRandom random{{kTop}};
};

// The default direction (1, 0.1, 0), normalised.
const double kUx = 1 / std::sqrt(1.01), kUy = 0.1 / std::sqrt(1.01);

TEST_F(WindTest, WindyBlowsSteadilyAlongTheDirection) {
  for (WindMode mode : {kWindy, WindMode{7}}) {
    Vec3d w = update(1000, mode);
    EXPECT_NEAR(w.x, 1.1 * kUx, 1e-6);
    EXPECT_NEAR(w.y, 1.1 * kUy, 1e-6);
    EXPECT_EQ(w.z, 0);
  }
  EXPECT_EQ(wind.previousMode, WindMode{7});
  EXPECT_EQ(wind.phase, 1000u % 10000u);
}

TEST_F(WindTest, GustyStrengthFollowsThePhase) {
  struct Case {
    std::uint32_t phase;
    double strength;
  };
  // r11 = -1: the random gusts blow at 0.9.
  const Case cases[] = {{100, 1.02}, {3999, 1.7998}, {4000, 0.9}, {7999, 0.400125}, {8000, 0.1}, {9499, 0.1}, {9500, 0.9}, {14000, 0.9}};
  for (const Case& c : cases) {
    wind.previousMode = kGusty;
    wind.phase = c.phase;
    wind.period = 15000;
    Vec3d w = update(2000, kGusty);
    EXPECT_NEAR(w.x / kUx, c.strength, 1e-5) << c.phase;
    EXPECT_NEAR(w.z, c.strength * (0 + 0.2 * -1), 1e-5) << c.phase;
  }
}

TEST_F(WindTest, GustyChoosesANewPeriodAtTheCycleStartOrOnSwitching) {
  wind.previousMode = kWindy;
  wind.phase = 5000;
  update(100000, kGusty);
  EXPECT_EQ(wind.period, 15000u);  // 11000 + trunc(4000 r01) with r01 = 1
  EXPECT_EQ(wind.phase, 100000u % 15000u);
  wind.period = 12000;
  update(100001, kGusty);  // phase 10000, same mode: the period stays
  EXPECT_EQ(wind.period, 12000u);
}

TEST_F(WindTest, BlusteryStrengthIsFreshEveryFrame) {
  random = ScriptedRandom({kTop, 0, 0, kTop});
  Vec3d w = update(1000, kBlustery);  // S = 1 + 0.5 r01 = 1.5, then r11 = 1
  EXPECT_NEAR(w.x, 1.5 * kUx, 1e-6);
  EXPECT_NEAR(w.z, 1.5 * 0.3, 1e-6);
  w = update(1016, kBlustery);  // S = 1, then r11 = -1
  EXPECT_NEAR(w.x, 1.0 * kUx, 1e-6);
  EXPECT_NEAR(w.z, -0.3, 1e-6);
}

TEST_F(WindTest, HurricaneWalksItsPhases) {
  struct Phase {
    int state;
    std::uint32_t period;
    float amplitude, offset;
  };
  auto walk = [&](int draw, ViewMode view) {
    random = ScriptedRandom({draw});
    wind = WindState{};
    std::vector<Phase> phases;
    std::uint32_t now = 50000;
    update(now, kWindy, view);
    for (int n = 0; n < 4; ++n) {
      update(now, kHurricane, view);
      phases.push_back({wind.hurricaneState, wind.period, wind.hurricaneAmplitude, wind.hurricaneOffset});
      now += wind.period + 1;
    }
    return phases;
  };
  // Odd draws: 0 -> -1 -> 1 -> 0; r01 = 1 gives the longest periods.
  std::vector<Phase> odd = walk(kTop, kScenic);
  EXPECT_EQ(odd[0].state, -1);
  EXPECT_EQ(odd[0].period, 3700u);
  EXPECT_FLOAT_EQ(odd[0].amplitude, 0.1f);
  EXPECT_EQ(odd[1].state, 1);
  EXPECT_EQ(odd[1].period, 1700u);
  EXPECT_FLOAT_EQ(odd[1].amplitude, 4.5f);
  EXPECT_FLOAT_EQ(odd[1].offset, 400);
  EXPECT_EQ(odd[2].state, 0);
  EXPECT_EQ(odd[2].period, 1000u);
  EXPECT_FLOAT_EQ(odd[2].amplitude, -1.0f);
  EXPECT_FLOAT_EQ(odd[2].offset, 700);
  // Even draws: 0 -> 2 -> -2 -> 0, with the Macro view's softer swings.
  std::vector<Phase> even = walk(0, kMacro);
  EXPECT_EQ(even[0].state, 2);
  EXPECT_EQ(even[0].period, 1200u);
  EXPECT_EQ(even[1].state, -2);
  EXPECT_FLOAT_EQ(even[1].amplitude, -0.5f);
  EXPECT_EQ(even[2].state, 0);
  EXPECT_FLOAT_EQ(even[2].amplitude, 2.0f);
  EXPECT_FLOAT_EQ(even[2].offset, 500);
  std::vector<Phase> oddMacro = walk(kTop, kMacro);
  EXPECT_FLOAT_EQ(oddMacro[1].amplitude, 2.0f);
  EXPECT_FLOAT_EQ(oddMacro[2].amplitude, -0.5f);
}

TEST_F(WindTest, HurricaneSidewaysPushRampsThroughThePhase) {
  update(10000, kHurricane);  // a fresh phase: state 0 with amplitude 0.1, period 3700
  ASSERT_EQ(wind.period, 3700u);
  EXPECT_NEAR(update(10000 + 1850, kHurricane).z, 0.1 * 0.5, 1e-6);
  Vec3d w = update(10000 + 3700, kHurricane);
  EXPECT_NEAR(w.z, 0.1, 1e-6);
  EXPECT_NEAR(w.x, (1.8 - 0.6) * kUx, 1e-6);  // S = 1.8 + 0.6 r11
}

TEST_F(WindTest, SteeringFromTheCentreIsCalmAndFromACornerStrong) {
  const WindSteering centre{true, 400, 300, 800, 600};
  Vec3d w = update(5000, kHurricane, kScenic, centre);
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 0);
  EXPECT_EQ(w.z, 0);
  EXPECT_EQ(wind.directionResetTime, 19000u);
  const WindSteering corner{true, 0, 0, 800, 600};
  w = update(5016, kWindy, kScenic, corner);
  EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 4 * std::sqrt(0.5), 1e-5);
  EXPECT_LT(w.x, 0);  // toward the pointer's side: direction (-0.5, 0.1, -0.5)
  EXPECT_LT(w.z, 0);
  // Outside the target the strength is 1.
  w = update(5032, kWindy, kScenic, {true, 2400, 300, 800, 600});
  EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 1, 1e-5);
}

TEST_F(WindTest, SteeredDirectionOutlivesTheButtonFor14Seconds) {
  update(5000, kWindy, kScenic, {true, 0, 300, 800, 600});
  Vec3d w = update(18000, kWindy);
  EXPECT_LT(w.x, 0);  // still blowing toward the hoist
  w = update(19001, kWindy);
  EXPECT_NEAR(w.x, 1.1 * kUx, 1e-6);
  EXPECT_FLOAT_EQ(wind.direction.y, 0.1f);
}

TEST_F(WindTest, CenteredViewTurnsTheWindAtRandom) {
  random = ScriptedRandom({0, 0, 1});  // r11 = 1, r01 = 0, then an odd draw
  update(20000, kWindy, kCentered);
  EXPECT_EQ(wind.directionResetTime, 20000u + 14000u + 4000u);
  EXPECT_EQ(wind.direction.x, 1.0f);
  random = ScriptedRandom({kTop, kTop, 2});  // r11 = -1, r01 = 1, then an even draw
  Vec3d w = update(38001, kWindy, kCentered);
  EXPECT_EQ(wind.directionResetTime, 38001u + 14000u - 4000u + 10000u);
  EXPECT_EQ(wind.direction.x, -1.0f);
  EXPECT_LT(w.x, 0);
  // Other views reset the direction every frame and draw nothing.
  random.draws = 0;
  update(60001, kWindy, kScenic);
  EXPECT_EQ(random.draws, 0);
  EXPECT_EQ(wind.direction.x, 1.0f);
}

TEST_F(WindTest, NudgesLastUntilTheNextDirectionReset) {
  wind.directionResetTime = 30000;
  wind.direction.z = 0.15f;
  EXPECT_GT(update(29000, kWindy).z, 0);
  EXPECT_EQ(update(30001, kWindy).z, 0);
}

}  // namespace
}  // namespace wavenel
