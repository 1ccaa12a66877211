// Whole frames of the scene at 1280 x 720, checked by pixels.

#include "flagpack/archive_writer.h"
#include "library/flag_archive.h"
#include "library/text_pool.h"
#include "scene/scene_fixture.h"
#include "scene/scene_device.h"
#include "scene/scene_state.h"
#include "scene/texture_store.h"
#include "settings/settings.h"
#include "shell/shell_commands.h"

namespace wavenel::test {
namespace {

constexpr std::uint32_t kRed = 0xFFD02020u, kBlue = 0xFF2040D0u;

class ScenePictureTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The fallback picture of an empty set: red hoist half, blue fly half.
    // It rides in the archive, which comes before the program's own banner.
    pack::ArchiveWriter archive;
    archive.file("Bonus-Strevin.png", pngBytes(600, 300, [](int x, int) { return x < 300 ? kRed : kBlue; }));
    writeFile(dir->path() / "flags.archive", archive.archive());
    loadArchive((dir->path() / "flags.archive").string());
    settings() = SaverSettings{};
  }
  void TearDown() override {
    SceneTest::TearDown();
    archiveFiles().clear();
    textPool().releaseAll();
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
    settings().viewMode = ViewMode{c.viewMode};
    const Bitmap b = frameAfter(c.viewMode == 0 ? 5 : 1);
    keepPicture(c.file, b);
    // Sky in the top corners away from the pole, the flag's colours in the middle band.
    EXPECT_TRUE(skyLike(rgbOf(b.pixel(1270, 4))));
    EXPECT_GT(countWhere(b, 0, 1280, reddish), 500);
    EXPECT_GT(countWhere(b, 0, 1280, bluish), 500);
    EXPECT_EQ(hasPole(b), c.pole);
  }
  // Wireframe: the sky stays, the flag becomes green lines, the pole goes.
  settings().viewMode = ViewMode::Scenic;
  a.handleMessage({MessageKind::Command, kCmdWireframe});
  const Bitmap w = frameAfter(1);
  keepPicture("wireframe_scenic.png", w);
  EXPECT_TRUE(skyLike(rgbOf(w.pixel(1270, 4))));
  EXPECT_GT(countWhere(w, 0, 1280, [](Rgb c) { return c.g > 120 && c.r < 80 && c.b < 110; }), 200);
  EXPECT_EQ(countWhere(w, 0, 1280, reddish), 0);
  EXPECT_FALSE(hasPole(w));
}

}  // namespace
}  // namespace wavenel::test

namespace wavenel::test {
namespace {

class SceneBehaviourTest : public ScenePictureTest {
 protected:
  // The flag placed far away, one cloud in the middle of the view, the
  // others off to the left, none moving.
  void clearTheView() {
    settings().viewMode = ViewMode::Manual;
    app->rotation().placement = {60, 60, 0};
    for (CloudSprite& c : app->clouds()) {
      c.velocity = {0, 0, 0};
      c.placeCloud({-40, 0, 0});
    }
    app->clouds()[0].placeCloud({0, 0, 0});
  }
  // The summed colour difference of two frames over the middle square.
  static long middleDifference(const Bitmap& a, const Bitmap& b) {
    long sum = 0;
    const int cx = a.width() / 2, cy = a.height() / 2;
    for (int y = cy - 40; y < cy + 40; ++y)
      for (int x = cx - 40; x < cx + 40; ++x) {
        const Rgb p = rgbOf(a.pixel(x, y)), q = rgbOf(b.pixel(x, y));
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      }
    return sum;
  }
};

TEST_F(SceneBehaviourTest, CloudsShowInSolidViewsAndVanishInWireframe) {
  FlagSaverApp& a = startApp(1280, 720);
  ASSERT_EQ(a.create(), S_OK);
  runFrames(a, clock, 5, 5);
  clearTheView();
  const Bitmap withCloud = frameAfter(0.2);
  ASSERT_EQ(textureStore().removeTexture("Cloud0.dds"), S_OK);
  const Bitmap withoutCloud = frameAfter(0.2);
  keepPicture("cloud.png", withCloud);
  EXPECT_GT(middleDifference(withCloud, withoutCloud), 80 * 80 * 20);
  ASSERT_EQ(textureStore().addTexture("Cloud0.dds"), S_OK);
  a.handleMessage({MessageKind::Command, kCmdWireframe});
  ASSERT_EQ(a.wireframeIndex(), 1);
  const Bitmap wireframe = frameAfter(0.2);
  keepPicture("wireframe.png", wireframe);
  EXPECT_EQ(middleDifference(wireframe, withoutCloud), 0);
}

TEST_F(SceneBehaviourTest, AtFadeZeroACloudIsDrawnBlackWithItsTexturesAlpha) {
  FlagSaverApp& a = startApp(1280, 720);
  ASSERT_EQ(a.create(), S_OK);
  runFrames(a, clock, 0.2, 5);
  SceneDevice& sd = sceneDevice();
  RenderDevice& d = *sd.device;
  const Rect all{0, 0, 1280, 720};
  sd.viewport->clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
  ASSERT_EQ(d.beginScene(), S_OK);
  d.setRenderState(RenderState::ZEnable, 0);
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::AlphaTestEnable, 1);
  d.setRenderState(RenderState::AlphaRef, 80);
  d.setRenderState(RenderState::AlphaFunc, D3DCMP_GREATEREQUAL);
  cloudColour() = {0, 0, 0};
  CloudSprite cloud;
  cloud.createCloud("Cloud0.dds", 2, 2);
  cloud.placeCloud({0, 0, 0});
  cloud.drawCloud(d, false);
  d.endScene();
  const Bitmap b = captureRenderTarget();
  keepPicture("black_cloud.png", b);
  int black = 0, white = 0;
  for (int y = 260; y < 460; y += 2)
    for (int x = 540; x < 740; x += 2) {
      const Rgb c = rgbOf(b.pixel(x, y));
      black += c.r < 60 && c.g < 60 && c.b < 60;
      white += c.r == 255 && c.g == 255 && c.b == 255;
    }
  EXPECT_GT(black, 1000);  // the cloud's body
  EXPECT_GT(white, 100);   // its transparent surroundings
  EXPECT_EQ(rgbOf(b.pixel(5, 5)).r, 255);
}

TEST_F(SceneBehaviourTest, TheStartValuesOfLightAndAmbient) {
  FlagSaverApp& a = startApp(64, 64);
  ASSERT_EQ(a.create(), S_OK);
  a.prepareFrame();
  EXPECT_NEAR(a.light().direction.x, -0.766f, 1e-3f);
  EXPECT_NEAR(a.light().direction.y, -0.643f, 1e-3f);
  EXPECT_NEAR(a.light().direction.z, 0.234f, 1e-3f);
  EXPECT_EQ(a.light().type, D3DLIGHT_DIRECTIONAL);
  std::uint32_t ambient = 0;
  sceneDevice().device->getLightState(LightState::Ambient, ambient);
  EXPECT_EQ(ambient, 0xFFC8C8C8u);
  EXPECT_EQ(a.viewMatrix()[14], 10.0f);
  EXPECT_NEAR(a.viewMatrix()[13], -0.02f, 1e-6f);
}

TEST_F(SceneBehaviourTest, AfterARebuildTheWholeSceneIsDrawnAgain) {
  FlagSaverApp& a = startApp(640, 480);
  ASSERT_EQ(a.create(), S_OK);
  runFrames(a, clock, 5, 5);
  a.setRebuildRequest(true);
  const Bitmap after = frameAfter(5);  // the rotation restarts and fades in
  keepPicture("rebuilt.png", after);
  EXPECT_FALSE(a.rebuildRequested());
  EXPECT_TRUE(skyLike(rgbOf(after.pixel(630, 4))));
  EXPECT_GT(countWhere(after, 0, 640, reddish), 300);
  EXPECT_GT(countWhere(after, 0, 640, bluish), 300);
  EXPECT_TRUE(hasPole(after));
}

TEST_F(SceneBehaviourTest, TheDebugViewDrawsTheLightMarkers) {
  FlagSaverApp& a = startApp(640, 480);
  ASSERT_EQ(a.create(), S_OK);
  runFrames(a, clock, 5, 5);
  clearTheView();
  const Bitmap plain = frameAfter(0.2);
  a.handleMessage({MessageKind::Command, kCmdTuning});
  a.handleMessage({MessageKind::Command, 40047});
  ASSERT_TRUE(sceneState().debugView);
  const Bitmap markers = frameAfter(0.2);
  keepPicture("debug_view.png", markers);
  // The middle marker sits at the light's position (the origin).
  EXPECT_GT(middleDifference(markers, plain), 0);
  sceneState().debugView = false;
}

// The tiles of a new picture of the same size take over the last one's
// textures: they must show the new picture, not keep the old.
TEST_F(SceneBehaviourTest, ANewPictureOfTheSameSizeShowsInTheTexturesItTakesOver) {
  FlagSaverApp& a = startApp(640, 480);
  ASSERT_EQ(a.create(), S_OK);
  ASSERT_GT(countWhere(frameAfter(5), 0, 640, reddish), 300);
  flagCloth().showImage("Green.png", FlagImage{std::vector<std::uint32_t>(600 * 300, 0xFF20D020u), 600, 300});
  const Bitmap b = frameAfter(0.4);
  keepPicture("new_picture.png", b);
  EXPECT_EQ(countWhere(b, 0, 640, reddish), 0);
  EXPECT_GT(countWhere(b, 0, 640, [](Rgb c) { return c.g > 90 && c.g > 2 * c.r && c.g > c.b + 40; }), 300);
}

TEST_F(SceneBehaviourTest, TheFlagsDeveloperModesStillShowTheFlag) {
  FlagSaverApp& a = startApp(640, 480);
  ASSERT_EQ(a.create(), S_OK);
  runFrames(a, clock, 5, 5);
  a.handleMessage({MessageKind::Command, kCmdTuning});
  // Strips, mesh normals, flat shading, light map, then the normals shown.
  for (std::uint16_t id : {40122, 40113, 40045, 40045, 40046, 40111}) {
    a.handleMessage({MessageKind::Command, id});
    const Bitmap b = frameAfter(0.4);
    EXPECT_GT(countWhere(b, 0, 640, reddish), 300) << id;
    EXPECT_GT(countWhere(b, 0, 640, bluish), 300) << id;
    if (id == 40111) keepPicture("modes.png", b);
  }
  a.handleMessage({MessageKind::Command, kCmdWireframe});
  EXPECT_EQ(runFrames(a, clock, 0.4, 5), S_OK);  // normals only
}

}  // namespace
}  // namespace wavenel::test
