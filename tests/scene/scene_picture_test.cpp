// Whole frames of the scene at 1280 x 720, checked by pixels.

#include "scene/scene_fixture.h"
#include "shell/settings.h"

namespace wavenel::test {
namespace {

using ScenePictureTest = SceneTest;

TEST_F(ScenePictureTest, ScenicViewShowsSkyPoleAndFlag) {
  writeFile(dir->path() / "Bonus-Strevin.png", pngBytes(600, 300, [](int x, int) {
              return x < 300 ? 0xFFD02020u : 0xFF2040D0u;
            }));
  settings().viewMode = 0;
  FlagSaverApp& a = startApp(1280, 720);
  ASSERT_EQ(a.create(), S_OK);
  ASSERT_EQ(runFrames(a, clock, 6, 30), S_OK);
  Bitmap picture = captureRenderTarget();
  ASSERT_EQ(picture.width(), 1280);
  keepPicture("scenic.png", picture);
}

}  // namespace
}  // namespace wavenel::test
