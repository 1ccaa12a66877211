// The rotation with a stepped clock: fades, switches, requests, holding,
// the fallback picture, order and shuffling, the drop sequence and the
// placement of flag and pole for each view mode.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/flag_catalog.h"
#include "platform/clock.h"
#include "scene/flag_rotation.h"

namespace wavenel::test {
namespace {

// A rotation over records whose pictures do not exist: the flag keeps its
// (empty) picture, and the rotation's asked-for name shows the order.
class Rotator {
 public:
  explicit Rotator(std::vector<std::int32_t> set, bool randomize = false) : random(3) {
    catalog().clear();
    for (std::int32_t id : set) {
      CatalogRecord record;
      record.id = id;
      names.push_back("flag" + std::to_string(id) + ".png");
      appendRecord(record);
      catalog().flagSet.ids.push_back(id);
    }
    for (std::size_t i = 0; i < set.size(); ++i) findRecord(set[i])->imageName = names[i].c_str();
    c.randomize = randomize;
    c.flag = &flag;
    c.cloth = cloth.get();
    c.random = &random;
    r.startFarInPast(clock.now());
  }
  ~Rotator() { catalog().clear(); }

  // Frames of 16 ms (the last one shorter) until ms have passed.
  void run(std::uint32_t ms, std::uint32_t frame = 16) {
    for (std::uint32_t t = 0; t < ms; t += frame) step(std::min(frame, ms - t));
  }
  // Runs until ms after the shown flag's switch.
  void at(std::uint32_t ms) { run(switchTime + ms - clock.now()); }
  void step(std::uint32_t ms) {
    clock.advance(ms);
    c.now = clock.now();
    advanceRotation(r, c);
    if (r.elapsed == 0 && r.flagStartTime == c.now) switchTime = c.now, ++switches;
  }
  // The pictures asked for over the next n switches.
  std::vector<std::string> nextPictures(int n) {
    std::vector<std::string> seen;
    while (int(seen.size()) < n) {
      const int before = switches;
      step(250);
      if (switches != before) seen.push_back(r.imageName);
    }
    return seen;
  }

  std::vector<std::string> names;
  std::unique_ptr<ClothSimulation> cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag{true, *cloth};
  ManualClock clock{5000};
  std::uint32_t switchTime = 0;
  int switches = 0;
  RuntimeRandom random;
  FlagRotation r;
  RotationContext c;
};

TEST(FlagRotationTest, SwitchDelayFadesInHoldsFadesOutAndSwitches) {
  Rotator t({16, 46});
  t.step(16);  // the first frame switches at once
  EXPECT_EQ(t.r.currentId(), 16);
  EXPECT_EQ(t.switches, 1);
  t.at(2000);
  EXPECT_FLOAT_EQ(t.r.fade, 0.5f);
  t.at(4001);
  EXPECT_FLOAT_EQ(t.r.fade, 1.0f);
  t.at(16000);
  EXPECT_FLOAT_EQ(t.r.fade, 1.0f);
  t.at(17000);
  EXPECT_FLOAT_EQ(t.r.fade, 0.5f);
  t.at(18000);
  EXPECT_EQ(t.r.fade, 0.0f);
  EXPECT_EQ(t.r.currentId(), 16);  // not yet: the delay must be exceeded
  t.at(18001);
  EXPECT_EQ(t.r.currentId(), 46);
  EXPECT_EQ(t.switches, 2);
}

// A switch is spread over the dark frames after it: the switching frame
// decodes, the next one shows the picture and lays the cloth out, and the
// cloth hangs in the three after that.
TEST(FlagRotationTest, ASwitchIsSpreadOverTheFramesAfterIt) {
  Rotator t({16, 46});
  t.step(16);
  EXPECT_EQ(t.switches, 1);
  EXPECT_TRUE(t.r.showPending);
  EXPECT_FALSE(t.cloth->hanging());
  t.step(16);
  EXPECT_FALSE(t.r.showPending);
  EXPECT_TRUE(t.cloth->hanging());
  t.run(48);
  EXPECT_FALSE(t.cloth->hanging());
  EXPECT_LT(t.r.fade, 0.02f);  // still dark meanwhile
}

TEST(FlagRotationTest, ADelayBelowTwoSecondsCountsAsTwo) {
  Rotator t({16, 46});
  t.c.switchDelaySeconds = 0;
  t.step(16);
  t.run(1000);
  EXPECT_EQ(t.switches, 1);
  EXPECT_GT(t.r.fade, 0.0f);
  t.at(2016);
  EXPECT_EQ(t.switches, 2);
}

TEST(FlagRotationTest, NextFlagFadesOutWithinTwoSecondsThenTheNextFollows) {
  Rotator t({16, 46});
  t.run(6000);
  ASSERT_EQ(t.r.currentId(), 16);
  t.r.nextRequest = true;
  t.run(1000);
  EXPECT_NEAR(t.r.fade, 0.5f, 0.02f);
  t.run(1100);
  EXPECT_EQ(t.r.currentId(), 46);
}

TEST(FlagRotationTest, HoldingTheButtonKeepsTheFlagUntilReleased) {
  Rotator t({16, 46});
  t.run(5000);
  t.c.leftButtonHeld = true;
  t.run(40000, 100);
  EXPECT_EQ(t.r.currentId(), 16);
  EXPECT_FLOAT_EQ(t.r.fade, 1.0f);
  t.c.leftButtonHeld = false;
  t.run(13900);  // the delay runs again from 4 s
  EXPECT_EQ(t.r.currentId(), 16);
  t.run(300);
  EXPECT_EQ(t.r.currentId(), 46);
}

TEST(FlagRotationTest, AnEmptySetShowsTheFallbackPictureAgainAndAgain) {
  Rotator t({});
  EXPECT_EQ(t.nextPictures(3), (std::vector<std::string>{kFallbackImage, kFallbackImage, kFallbackImage}));
}

TEST(FlagRotationTest, PlaysInOrderAndShufflesEachPassAnew) {
  Rotator ordered({16, 46});
  ordered.c.switchDelaySeconds = 3;
  EXPECT_EQ(ordered.nextPictures(4),
            (std::vector<std::string>{"flag16.png", "flag46.png", "flag16.png", "flag46.png"}));
  std::vector<std::int32_t> ids;
  for (std::int32_t id = 10; id < 22; ++id) ids.push_back(id);
  Rotator shuffled(ids, true);
  shuffled.c.switchDelaySeconds = 3;
  const std::vector<std::string> first = shuffled.nextPictures(12), second = shuffled.nextPictures(12);
  std::vector<std::string> sortedFirst = first, sortedSecond = second;
  std::sort(sortedFirst.begin(), sortedFirst.end());
  std::sort(sortedSecond.begin(), sortedSecond.end());
  EXPECT_EQ(sortedFirst, sortedSecond);  // each pass plays every flag once
  EXPECT_NE(first, second);
}

TEST(FlagRotationTest, ShuffleDrawsEveryPartnerFromTheWholeList) {
  FlagRotation r;
  for (int i = 0; i < 5; ++i) r.list[std::size_t(i)] = 100 + i;
  struct Fixed final : RandomSource {
    int next() override { return 32767; }  // r = 1: every partner is the last entry
  } fixed;
  shuffleList(r, fixed);
  // i = 4 .. 1 each swap with entry 4, then entry 0 does.
  EXPECT_EQ(std::vector<std::int32_t>(r.list.begin(), r.list.begin() + 6),
            (std::vector<std::int32_t>{101, 102, 103, 104, 100, 0}));
}

TEST(FlagRotationTest, ADroppedFlagFallsFadesAndHangsAgainWithTheSamePicture) {
  Rotator t({16, 46});
  t.run(6000);
  t.cloth->dropped = true;
  for (int i = 0; i < 400; ++i) t.step(16);  // 400 frames of falling
  EXPECT_TRUE(t.cloth->dropped);
  EXPECT_FLOAT_EQ(t.r.fade, 1.0f);
  t.step(16);  // the countdown expires: fade out
  EXPECT_EQ(t.r.dropCountdown, 99999);
  t.run(2000);
  EXPECT_FALSE(t.cloth->dropped);
  EXPECT_EQ(t.r.dropCountdown, -1);
  EXPECT_EQ(t.r.currentId(), 16);
  t.run(3000);
  EXPECT_GT(t.r.fade, 0.5f);
  EXPECT_EQ(t.r.currentId(), 16);
}

TEST(FlagRotationTest, PlacementForEveryViewMode) {
  const float a = std::asin(0.46525f);
  struct Case {
    ViewMode mode;
    float w, h;
    Vector3 want;
    float poleX, poleZ;
  };
  const Case cases[] = {
      {ViewMode::Scenic, 12, 6, {-5.76f, -1.71f, -0.84f}, 0, -0.02f},
      {ViewMode::Scenic, 10, 8, {-5.76f, -3.6f, -0.84f}, 0, -0.02f},
      {ViewMode::CloseUp, 12, 6, {-6.5f, -2.2f, -1.5f / a}, 0, 0},
      {ViewMode::Macro, 12, 6, {-0.5263158f * 12, -2.2f, -3.0f / a}, 0, 0},
      {ViewMode::Macro, 10, 8, {-0.5263158f * 10, -3.2f, -3.0f / a}, 0, 0},
  };
  for (const Case& c : cases) {
    Vector3 o{1, 2, 3};
    RenderMatrix pole;
    placeFlag(c.mode, c.w, c.h, 1, o, &pole);
    EXPECT_NEAR(o.x, c.want.x, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_NEAR(o.y, c.want.y, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_NEAR(o.z, c.want.z, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_EQ(pole.m[3][0], c.poleX);
    EXPECT_EQ(pole.m[3][2], c.poleZ);
  }
  // Manual placement keeps the origin; the pole stands unmoved.
  Vector3 kept{0.3f, 0.4f, 0.5f};
  RenderMatrix pole;
  pole.m[3][0] = 9;
  placeFlag(ViewMode::Manual, 12, 6, 1, kept, &pole);
  EXPECT_EQ(kept.x, 0.3f);
  EXPECT_EQ(pole.m[3][0], 0.0f);
}

TEST(FlagRotationTest, CenteredResetsXAndEasesItTowardTheWind) {
  Vector3 o{-5.76f, -1.71f, -0.84f};  // from Scenic
  RenderMatrix pole;
  placeFlag(ViewMode::Centered, 12, 6, 1, o, &pole);
  EXPECT_NEAR(o.x, 0.2f * 0.22f, 1e-6f);  // x was reset to 0 first
  EXPECT_EQ(o.y, 0.0f);
  EXPECT_NEAR(o.z, 7.66f, 1e-6f);
  EXPECT_EQ(pole.m[0][0], 1.8f);
  EXPECT_EQ(pole.m[3][0], 11.52f);
  EXPECT_EQ(pole.m[3][1], -1.8f);
  for (int i = 0; i < 60; ++i) placeFlag(ViewMode::Centered, 12, 6, 1, o, &pole);
  EXPECT_NEAR(o.x, 0.22f, 1e-4f);
  for (int i = 0; i < 60; ++i) placeFlag(ViewMode::Centered, 10, 8, -1, o, &pole);
  EXPECT_NEAR(o.x, -0.1f, 1e-4f);
  EXPECT_NEAR(o.y, -1.71f, 1e-6f);
}

}  // namespace
}  // namespace wavenel::test
