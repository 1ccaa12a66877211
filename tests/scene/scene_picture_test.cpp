// Whole frames of the scene at 1280 x 720, checked by pixels.

#include "scene/scene_fixture.h"
#include "shell/settings.h"

namespace wavenel::test {
namespace {

constexpr std::uint32_t kRed = 0xFFD02020u, kBlue = 0xFF2040D0u;

class ScenePictureTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The fallback picture of an empty set: red hoist half, blue fly half.
    writeFile(dir->path() / "Bonus-Strevin.png",
              pngBytes(600, 300, [](int x, int) { return x < 300 ? kRed : kBlue; }));
    settings() = SaverSettings{};
  }

  Bitmap frameAfter(double seconds, int fps = 5) {
    EXPECT_EQ(runFrames(*app, clock, seconds, fps), S_OK);
    return captureRenderTarget();
  }
};

bool reddish(Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; }
bool bluish(Rgb c) { return c.b > 90 && c.b > c.r + 40; }
bool skyLike(Rgb c) { return c.b > 100 && c.b >= c.r && c.b >= c.g; }
bool neutralGrey(Rgb c) { return std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 25 && c.r > 110; }

// A pole is a column that is neutral grey over most of the picture's height
// (clouds are never that tall, the flag and the sky are coloured).
bool hasPole(const Bitmap& b) {
  for (int x = 0; x < b.width(); x += 2) {
    int grey = 0, rows = 0;
    for (int y = 0; y < b.height(); y += 4, ++rows) grey += neutralGrey(rgbOf(b.pixel(x, y)));
    if (grey * 10 > rows * 6) return true;
  }
  return false;
}

int countWhere(const Bitmap& b, int x0, int x1, const std::function<bool(Rgb)>& test) {
  int n = 0;
  for (int y = 0; y < b.height(); y += 4)
    for (int x = x0; x < x1; x += 4) n += test(rgbOf(b.pixel(x, y)));
  return n;
}

TEST_F(ScenePictureTest, EachViewShowsSkyAndFlagAndThePoleWhereItBelongs) {
  FlagSaverApp& a = startApp(1280, 720);
  ASSERT_EQ(a.create(), S_OK);
  struct Case {
    int viewMode;
    const char* file;
    bool pole;
  };
  const Case cases[] = {{0, "scenic.png", true}, {1, "closeup.png", false}, {2, "macro.png", false},
                        {3, "centered.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    settings().viewMode = c.viewMode;
    const Bitmap b = frameAfter(c.viewMode == 0 ? 5 : 1);
    keepPicture(c.file, b);
    // Sky in the top corners away from the pole, the flag's colours in the middle band.
    EXPECT_TRUE(skyLike(rgbOf(b.pixel(1270, 4))));
    EXPECT_GT(countWhere(b, 0, 1280, reddish), 500);
    EXPECT_GT(countWhere(b, 0, 1280, bluish), 500);
    EXPECT_EQ(hasPole(b), c.pole);
  }
}

}  // namespace
}  // namespace wavenel::test
