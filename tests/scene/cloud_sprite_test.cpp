// Cloud sprites: drift, head start, wrap and size by render height.

#include <gtest/gtest.h>

#include "scene/cloud_sprite.h"

namespace wavenel::test {
namespace {

CloudSprite cloudAt(float x, float speed) {
  CloudSprite c;
  c.createCloud("Cloud0.dds", 2, 2);
  c.velocity = {speed, 0, 0};
  c.placeCloud({x, 3, 0});
  return c;
}

TEST(CloudSpriteTest, TheFirstUpdateStartsTheClockAHundredSecondsBack) {
  CloudSprite c = cloudAt(-15, 0.2f);
  c.updateCloud(500000, 720);
  EXPECT_EQ(c.world.m[3][0], -15.0f);  // the first frame shows the start
  c.updateCloud(500016, 720);
  EXPECT_NEAR(c.world.m[3][0], 5.0f, 0.01f);
  EXPECT_EQ(c.world.m[3][1], 3.0f);
  // 30 s later it reaches 11 and starts over.
  c.updateCloud(500016 + 29900, 720);
  EXPECT_NEAR(c.world.m[3][0], 10.98f, 0.01f);
  c.updateCloud(500016 + 30000, 720);
  EXPECT_EQ(c.world.m[3][0], -15.0f);
  EXPECT_EQ(c.driftTime, 0.0);
}

TEST(CloudSpriteTest, HeadStartByStartAndSpeed) {
  const struct {
    float x, speed, want;
  } cases[] = {{-11, 0.2f, 9}, {-11, 0.1f, -1}, {-21, 0.1f, -11}};
  for (const auto& c : cases) {
    CloudSprite s = cloudAt(c.x, c.speed);
    s.updateCloud(1000, 720);
    s.updateCloud(1000, 720);
    EXPECT_NEAR(s.world.m[3][0], c.want, 1e-4f);
  }
}

TEST(CloudSpriteTest, SmallerTargetsGetLargerClouds) {
  const struct {
    std::uint32_t height;
    float side;
  } cases[] = {{768, 2}, {601, 2}, {600, 3}, {481, 3}, {480, 4}, {257, 4}, {256, 5}, {112, 5}};
  for (const auto& c : cases) {
    CloudSprite s = cloudAt(0, 0.1f);
    s.updateCloud(1000, c.height);
    EXPECT_EQ(s.vertices[0].x, -1.0f);  // the first update only starts the clock
    s.updateCloud(1016, c.height);
    EXPECT_EQ(s.vertices[3].x - s.vertices[0].x, c.side) << c.height;
    EXPECT_EQ(s.vertices[3].y - s.vertices[0].y, c.side) << c.height;
  }
}

TEST(CloudSpriteTest, TheSquareAsCreated) {
  CloudSprite c;
  c.createCloud("Cloud3.dds", 2, 2);
  const float want[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.vertices[std::size_t(i)].x, want[i][0]);
    EXPECT_EQ(c.vertices[std::size_t(i)].y, want[i][1]);
    EXPECT_EQ(c.vertices[std::size_t(i)].tu, want[i][2]);
    EXPECT_EQ(c.vertices[std::size_t(i)].tv, want[i][3]);
    EXPECT_EQ(c.vertices[std::size_t(i)].specular, 0xFF000000u);
  }
  EXPECT_EQ(c.indices, (std::array<std::uint16_t, 6>{0, 3, 1, 0, 2, 3}));
}

}  // namespace
}  // namespace wavenel::test
