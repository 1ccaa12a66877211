#include "flag/flag_cloth.h"

#include <gtest/gtest.h>

#include <memory>

#include "flag_fixtures.h"
#include "support/temp_dir.h"

namespace wavenel {
namespace {

using test::alphaOf;

std::vector<int> alphas(const FlagImage& image) {
  std::vector<int> out;
  for (int y = image.height - 1; y >= 0; --y)  // top row first, as printed below
    for (int x = 0; x < image.width; ++x) out.push_back(static_cast<int>(alphaOf(image.pixels[y * image.width + x])));
  return out;
}

TEST(FlagCloth, Construction) {
  auto cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag(true, *cloth), backdrop(false, *cloth);
  EXPECT_TRUE(flag.isFlag());
  EXPECT_EQ(flag.mesh.level, 1);
  EXPECT_EQ(backdrop.mesh.level, 0);
  EXPECT_FLOAT_EQ(flag.mesh.origin.x, -6.7f);
  EXPECT_FLOAT_EQ(flag.mesh.origin.y, -2.2f);
  EXPECT_EQ(flag.worldWidth(), 12);
  EXPECT_EQ(flag.worldHeight(), 6);
  EXPECT_EQ(flag.mesh.depthScale, 0);
  EXPECT_FALSE(flag.lightMapMode || flag.spectrumMapMode || flag.meshNormalMode || flag.tiles.stripsMode);
  EXPECT_EQ(flag.normalsDisplay, 0);
  EXPECT_EQ(flag.lightMapTexture.width, 256);
  EXPECT_TRUE(flag.lightMapPixels.empty());
  EXPECT_TRUE(flag.mesh.empty());
}

TEST(SoftenEdges, BordersOfAnOpaqueImage) {
  FlagImage image = test::solidImage(8, 7);
  softenEdges(image.pixels, 8, 7);
  // Top and fly edges 64, 64, 128; bottom and hoist edges 64, 128.
  const std::vector<int> expected = {
      64, 64,  64,  64,  64,  64,  64, 64,  //
      64, 64,  64,  64,  64,  64,  64, 64,  //
      64, 128, 128, 128, 128, 128, 64, 64,  //
      64, 128, 255, 255, 255, 128, 64, 64,  //
      64, 128, 255, 255, 255, 128, 64, 64,  //
      64, 128, 128, 128, 128, 128, 64, 64,  //
      64, 64,  64,  64,  64,  64,  64, 64,  //
  };
  EXPECT_EQ(alphas(image), expected);
  EXPECT_EQ(image.pixels[3 * 8 + 3] & 0xFFFFFF, 0x336699u);  // colours stay
}

TEST(SoftenEdges, LeavesTranslucentPixelsAndTinyImagesAlone) {
  FlagImage image = test::solidImage(5, 5);
  image.pixels[0] = 0x0A112233;      // (0, 0), alpha 10
  image.pixels[5 + 1] = 0xC8112233;  // (1, 1), alpha 200
  softenEdges(image.pixels, 5, 5);
  EXPECT_EQ(image.pixels[0], 0x0A112233u);
  EXPECT_EQ(image.pixels[6], 0xC8112233u);
  FlagImage opaque = test::solidImage(5, 5);
  softenEdges(opaque.pixels, 5, 5);
  EXPECT_EQ(alphaOf(opaque.pixels[0]), 64u);
  EXPECT_EQ(alphaOf(opaque.pixels[6]), 128u);
  for (auto [w, h] : {std::pair{2, 2}, {1, 9}, {9, 2}}) {
    FlagImage tiny = test::solidImage(w, h);
    softenEdges(tiny.pixels, w, h);
    EXPECT_EQ(tiny.pixels, test::solidImage(w, h).pixels);
  }
}

TEST(FlagCloth, TheFlagSoftensItsImageAndTheBackdropDoesNot) {
  auto cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag(true, *cloth), backdrop(false, *cloth);
  flag.showImage("flag.png", test::solidImage(60, 40));
  backdrop.showImage("sky.png", test::solidImage(60, 40));
  EXPECT_EQ(alphaOf(flag.image.pixels[0]), 64u);
  EXPECT_EQ(alphaOf(backdrop.image.pixels[0]), 255u);
  EXPECT_TRUE(backdrop.mesh.empty());  // the backdrop gets its grid from its own call
}

TEST(LightMap, Values) {
  const std::vector<std::uint32_t> map = computeLightMap({0, 0, 1});
  ASSERT_EQ(map.size(), 256u * 256u);
  auto value = [&](int x, int y) { return map[y * 256 + x] & 0xFF; };
  EXPECT_EQ(value(127, 127), 255u);  // facing the light
  EXPECT_EQ(value(0, 0), 204u);      // beyond the rim
  EXPECT_EQ(value(255, 127), 204u);
  EXPECT_EQ(value(254, 127), 235u);  // sqrt(1 - g) = 0.125 just inside the rim
  EXPECT_EQ(value(30, 127), 255u);   // sqrt(1 - g) still above 0.2
  for (std::uint32_t texel : map) {
    EXPECT_EQ(texel >> 24, 0xFFu);
    EXPECT_EQ((texel >> 16) & 0xFF, texel & 0xFF);
    EXPECT_EQ((texel >> 8) & 0xFF, texel & 0xFF);
    EXPECT_GE(texel & 0xFF, 204u);
  }
}

class SecondMapTest : public testing::Test {
 protected:
  std::unique_ptr<ClothSimulation> cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag{true, *cloth};
  test::TempDir dir;
};

TEST_F(SecondMapTest, LightMapOnAndOff) {
  flag.setLightMap(true);
  EXPECT_TRUE(flag.lightMapMode);
  EXPECT_EQ(flag.lightMapPixels, computeLightMap({0, 0, 1}));
  const std::uint32_t generation = flag.textureGeneration;
  flag.setLightMap(false);
  EXPECT_FALSE(flag.lightMapMode);
  EXPECT_TRUE(flag.lightMapPixels.empty());
  EXPECT_GT(flag.textureGeneration, generation);  // its device texture is stale
}

TEST_F(SecondMapTest, LoadedPicturesAreResampledToTheMapSize) {
  FlagImage picture = test::gradientImage(64, 32);
  test::writePng(dir / "map.png", picture);
  flag.setLightMap(true);
  ASSERT_TRUE(flag.loadSecondMap((dir / "map.png").string()));
  EXPECT_FALSE(flag.lightMapMode);
  ASSERT_EQ(flag.lightMapPixels.size(), 256u * 256u);
  EXPECT_EQ(flag.lightMapPixels[0], picture.pixels[0]);
  EXPECT_EQ(flag.lightMapPixels[255 * 256 + 255], picture.pixels[31 * 64 + 63]);
  EXPECT_EQ(flag.lightMapPixels[128 * 256 + 128], picture.pixels[16 * 64 + 32]);
  // A picture that cannot be read changes nothing.
  const std::vector<std::uint32_t> before = flag.lightMapPixels;
  EXPECT_FALSE(flag.loadSecondMap((dir / "missing.png").string()));
  EXPECT_EQ(flag.lightMapPixels, before);
  // No name: no second map at all.
  flag.spectrumMapMode = true;
  EXPECT_TRUE(flag.loadSecondMap(std::nullopt));
  EXPECT_TRUE(flag.lightMapPixels.empty());
  EXPECT_FALSE(flag.spectrumMapMode || flag.lightMapMode);
}

TEST_F(SecondMapTest, TheSpectrumFlagsBringTheSpectrumMap) {
  for (const char* name : {"Bonus-Spectrum.png", "bonus-strevin.PNG"}) {
    flag.showImage(name, test::solidImage(60, 40));
    EXPECT_TRUE(flag.spectrumMapMode) << name;  // on even when the map itself cannot be read
    flag.setLightMap(true);  // the computed map replaces the spectrum
    EXPECT_FALSE(flag.spectrumMapMode);
    EXPECT_EQ(flag.lightMapPixels, computeLightMap({0, 0, 1}));
    flag.setSpectrumMap(true);
    flag.showImage("other.png", test::solidImage(60, 40));
    EXPECT_FALSE(flag.spectrumMapMode);
    EXPECT_FALSE(flag.lightMapMode);
    EXPECT_TRUE(flag.lightMapPixels.empty());
  }
  // Without the spectrum, another flag keeps the light map.
  flag.setLightMap(true);
  flag.showImage("third.png", test::solidImage(60, 40));
  EXPECT_TRUE(flag.lightMapMode);
}

TEST_F(SecondMapTest, LoadImageDecodesAPngByName) {
  FlagImage picture = test::gradientImage(60, 40);
  test::writePng(dir / "flag.png", picture);
  ASSERT_TRUE(flag.loadImage((dir / "flag.png").string()));
  EXPECT_EQ(flag.image.width, 60);
  EXPECT_EQ(flag.image.height, 40);
  EXPECT_EQ(flag.image.pixels[20 * 60 + 30], picture.pixels[20 * 60 + 30]);  // rows stay bottom-up
  EXPECT_EQ(alphaOf(flag.image.pixels[0]), 64u);
  EXPECT_EQ(flag.worldWidth(), 12);
  EXPECT_EQ(flag.worldHeight(), 8);
  EXPECT_EQ(flag.mesh.baseColumns, 23);
  EXPECT_FALSE(flag.tiles.empty());
  // Names no loader takes leave everything as it was.
  const ClothMesh mesh = flag.mesh;
  for (std::string name : {(dir / "missing.png").string(), (dir / "flag.txt").string()}) {
    EXPECT_FALSE(flag.loadImage(name));
    EXPECT_EQ(flag.image.width, 60);
    EXPECT_EQ(flag.mesh.vertexCount, mesh.vertexCount);
    EXPECT_FALSE(flag.tiles.empty());
  }
}

// The decode on a thread of its own gives what the decode here gives: the
// picture, or none for a missing file and a name no loader takes.
TEST_F(SecondMapTest, ADecodeAwayGivesWhatTheDecodeHereGives) {
  const FlagImage picture = test::gradientImage(60, 40);
  test::writePng(dir / "flag.png", picture);
  test::writePng(dir / "flag.txt", picture);
  for (const std::string name : {"flag.png", "missing.png", "flag.txt"}) {
    const std::string path = (dir / name).string();
    std::future<std::optional<FlagImage>> away = decodeFlagImageAway(path);
    const std::optional<FlagImage> here = decodeFlagImage(path);
    ASSERT_TRUE(away.valid()) << name;
    const std::optional<FlagImage> result = away.get();
    ASSERT_EQ(result.has_value(), here.has_value()) << name;
    EXPECT_EQ(result.has_value(), name == "flag.png");
    if (!result) continue;
    EXPECT_EQ(result->width, 60);
    EXPECT_EQ(result->height, 40);
    EXPECT_EQ(result->pixels, picture.pixels);
    EXPECT_EQ(result->pixels, here->pixels);
  }
}

TEST(Backdrop, PlacedAlongTheViewFacingTheCamera) {
  FlagCloth backdrop(false);
  backdrop.setGridSize(20, 15);
  backdrop.showImage("Clouds_BG.png", test::gradientImage(1024, 768));
  EXPECT_NEAR(backdrop.worldWidth(), 10.667, 1e-3);
  EXPECT_EQ(backdrop.worldHeight(), 8);
  const std::vector<ClothVertex> before = backdrop.tiles.drawVertices;
  backdrop.placeAsBackdrop({0, 0, -10}, {0, 0, 50}, 0.9305f, 0.75f, 9000);
  const ClothMesh& m = backdrop.mesh;
  EXPECT_EQ(m.depthScale, 1);
  EXPECT_FLOAT_EQ(m.width, 2 * 9000 * 0.9305f);
  EXPECT_FLOAT_EQ(m.height, 2 * 9000 * 0.9305f * 0.75f);
  EXPECT_FLOAT_EQ(m.origin.x, -9000 * 0.9305f);
  EXPECT_FLOAT_EQ(m.origin.z, 9000);
  const ClothVertex& corner = m.vertices[m.vertexCount - 1];  // top right
  EXPECT_FLOAT_EQ(corner.x, 9000 * 0.9305f);
  EXPECT_FLOAT_EQ(corner.y, 9000 * 0.9305f * 0.75f);
  for (std::size_t v = 0; v < before.size(); ++v) {
    const ClothVertex& copy = backdrop.tiles.drawVertices[v];
    EXPECT_EQ(copy.z, 9000);
    EXPECT_EQ(copy.nz, -1);
    EXPECT_EQ(copy.tu0, before[v].tu0);
    EXPECT_EQ(copy.tv0, before[v].tv0);
  }
  // No view direction: it stays where it is.
  backdrop.placeAsBackdrop({1, 1, 1}, {1, 1, 1}, 0.9305f, 0.75f, 9000);
  EXPECT_FLOAT_EQ(backdrop.mesh.origin.z, 9000);
}

}  // namespace
}  // namespace wavenel
