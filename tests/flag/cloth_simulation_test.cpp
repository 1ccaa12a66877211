#include "flag/cloth_simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "flag/wind.h"
#include "flag_fixtures.h"
#include "platform/clock.h"
#include "reference_cloth.h"

namespace wavenel {
namespace {

std::unique_ptr<ClothSimulation> restingCloth(int columns) {
  auto cloth = std::make_unique<ClothSimulation>();
  cloth->setColumns(columns);
  cloth->resetCloth();
  return cloth;
}

void run(ClothSimulation& cloth, int steps) {
  for (int s = 0; s < steps; ++s) cloth.stepCloth();
}

TEST(ClothSimulation, StartsWithThirtyFourColumns) {
  ClothSimulation cloth;
  EXPECT_EQ(cloth.columns, 34);
  EXPECT_EQ(cloth.visibleColumns, 30);
  EXPECT_EQ(cloth.dt, 0.05);
}

TEST(ClothSimulation, ResetLeavesTheHeldCornersExactlyInPlace) {
  auto cloth = restingCloth(34);
  EXPECT_EQ(cloth->position.at(clothNode(0, 0)).x, 0);
  EXPECT_EQ(cloth->position.at(clothNode(0, 0)).y, 0);
  EXPECT_EQ(cloth->position.at(clothNode(0, 0)).z, 0);
  EXPECT_EQ(cloth->position.at(clothNode(0, 14)).x, 0);
  EXPECT_EQ(cloth->position.at(clothNode(0, 14)).y, 14);
  EXPECT_EQ(cloth->position.at(clothNode(0, 14)).z, 0);
  EXPECT_EQ(cloth->wind.x, 0);
  // 180 steps have let the free end sag.
  EXPECT_LT(cloth->position.at(clothNode(33, 14)).y, 14);
}

// Hanging spread over frames ends exactly where a reset ends, whatever
// wind the frames in between set.
TEST(ClothSimulation, HangingInPartsEndsWhereAResetEnds) {
  auto reset = restingCloth(34);
  ClothSimulation cloth;
  cloth.setColumns(34);
  cloth.wind = {2, 0, 1};
  cloth.startHanging();
  int frames = 0;
  while (cloth.hanging()) {
    cloth.continueHanging(60);
    cloth.wind = {1.5, 0.2, 0.4};  // the next frame's wind update
    ++frames;
  }
  EXPECT_EQ(frames, 3);
  for (int a = 0; a < cloth.nodeCount(); ++a) {
    ASSERT_EQ(cloth.position.at(a).x, reset->position.at(a).x) << a;
    ASSERT_EQ(cloth.position.at(a).y, reset->position.at(a).y) << a;
    ASSERT_EQ(cloth.position.at(a).z, reset->position.at(a).z) << a;
  }
}

// The step divides once per spring and per normal where the transcription
// divides twice or three times, so the bits may differ; over a long windy
// run the two stay within a tight tolerance of each other.
TEST(ClothSimulation, StepFollowsAStraightTranscription) {
  constexpr int kSteps = 3000;
  constexpr double kTolerance = 1e-7;  // grid units, and for the unit normals
  for (bool dropped : {false, true}) {
    auto cloth = restingCloth(27);
    cloth->wind = {1.2, 0.1, 0.35};
    cloth->dropped = dropped;
    test::ReferenceCloth reference(*cloth);
    run(*cloth, kSteps);
    for (int s = 0; s < kSteps; ++s) reference.step();
    double worst = 0;
    for (int a = 0; a < cloth->nodeCount(); ++a) {
      const auto& want = reference.nodes[a];
      for (double d : {cloth->position.at(a).x - want.position.x, cloth->position.at(a).y - want.position.y,
                       cloth->position.at(a).z - want.position.z, cloth->normal.at(a).x - want.normal.x,
                       cloth->normal.at(a).y - want.normal.y, cloth->normal.at(a).z - want.normal.z})
        worst = std::max(worst, std::abs(d));
    }
    EXPECT_LE(worst, kTolerance) << (dropped ? "dropped" : "held");
  }
}

TEST(ClothSimulation, WithoutWindItHangsBelowItsHoist) {
  auto cloth = restingCloth(34);
  run(*cloth, 4000);
  const Vec3d lowFly = cloth->position.at(clothNode(33, 0));
  const Vec3d highFly = cloth->position.at(clothNode(33, 14));
  EXPECT_LT(lowFly.y, 0);
  EXPECT_LT(highFly.y, 0);
  EXPECT_LT(std::fabs(highFly.x), 10);  // it hangs down, not out
  double fastest = 0;
  for (int a = 0; a < cloth->nodeCount(); ++a) {
    EXPECT_LT(cloth->position.y[a], 14.5);
    fastest = std::max(fastest, std::hypot(cloth->velocity.x[a], cloth->velocity.y[a], cloth->velocity.z[a]));
  }
  EXPECT_LT(fastest, 0.5);  // settled
}

TEST(ClothSimulation, WindyWindStreamsItOutToPlusX) {
  auto cloth = restingCloth(34);
  const double s = 1.1 / std::sqrt(1.01);
  cloth->wind = {s, 0.1 * s, 0};
  run(*cloth, 3000);
  for (int j : {0, 7, 14}) EXPECT_GT(cloth->position.at(clothNode(33, j)).x, 25) << j;
}

TEST(ClothSimulation, ADroppedFlagFalls) {
  auto cloth = restingCloth(34);
  cloth->dropped = true;
  run(*cloth, 1000);
  EXPECT_LT(cloth->position.at(clothNode(0, 0)).y, -10);
  EXPECT_LT(cloth->position.at(clothNode(0, 14)).y, 0);
  for (int a = 0; a < cloth->nodeCount(); ++a) EXPECT_LT(cloth->position.y[a], 0);
}

TEST(ClothSimulation, HurricaneKeepsTheClothBounded) {
  auto cloth = restingCloth(60);
  WindState wind;
  ManualClock clock(1000);
  RuntimeRandom random(12345);
  const WindInput input{{}, WindMode::Hurricane, ViewMode::Scenic};
  for (int frame = 0; frame < 2500; ++frame) {
    clock.advance(17);
    updateWind(wind, *cloth, input, clock, random);
    run(*cloth, 4);
  }
  for (int a = 0; a < cloth->nodeCount(); ++a) {
    const Vec3d p = cloth->position.at(a);
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << a;
    EXPECT_LT(std::hypot(p.x, p.y - 7, p.z), 100) << a;
  }
}

TEST(ClothSimulation, ColumnsStayWithinTheArrays) {
  ClothSimulation cloth;
  cloth.setColumns(99);
  EXPECT_EQ(cloth.columns, 60);
  EXPECT_EQ(cloth.visibleColumns, 56);
  cloth.setColumns(0);
  EXPECT_EQ(cloth.columns, 2);
  EXPECT_EQ(cloth.visibleColumns, 0);
}

TEST(ClothSimulation, StepsPerFrame) {
  struct Case {
    std::uint32_t elapsed;
    bool debug;
    int steps;
  };
  const Case cases[] = {{2, false, 1}, {0, false, 1}, {5, false, 1}, {50, false, 12}, {100, false, 20},
                        {10000, false, 20}, {83, false, 19}, {50, true, 1}};
  for (const Case& c : cases) EXPECT_EQ(clothStepsFor(c.elapsed, c.debug), c.steps) << c.elapsed;
}

}  // namespace
}  // namespace wavenel
