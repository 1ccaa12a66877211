// The texture store on the real device: names, DDS chains copied upside
// down, the uncompressed choice, pictures in power-of-two textures, and
// DDS headers that do not match their data.

#include <squish.h>

#include <cstring>

#include "platform/pixel_formats.h"
#include "scene/dds_file.h"
#include "scene/scene_device.h"
#include "scene/scene_fixture.h"
#include "scene/texture_store.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {

constexpr int kSide = 256, kLevels = 9;

// RGBA of level k: a vertical ramp with the level in the blue channel, so
// a mirrored copy differs from a straight one.
std::vector<std::uint8_t> levelPixels(int side, int level) {
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * side + x) * 4];
      p[0] = std::uint8_t(255 * y / std::max(1, side - 1));
      p[1] = std::uint8_t(255 - p[0]);
      p[2] = std::uint8_t(level * 28);
      p[3] = std::uint8_t(y < side / 2 ? 255 : 68);
    }
  return rgba;
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }

// A DXT3 image of 256 x 256 with a full chain of 9 levels.
std::vector<std::uint8_t> dxt3File(std::vector<std::vector<std::uint8_t>>* levelData = nullptr) {
  std::vector<std::uint8_t> file(kDdsDataOffset, 0);
  std::memcpy(file.data(), "DDS ", 4);
  put32(file, 4, 124);
  put32(file, 8, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT | DDSD_LINEARSIZE);
  put32(file, 12, kSide);
  put32(file, 16, kSide);
  put32(file, 20, kSide * kSide);
  put32(file, 28, kLevels);
  put32(file, 76, 32);
  put32(file, 80, DDPF_FOURCC);
  put32(file, 84, kFourCCDxt3);
  put32(file, 108, DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
  for (int level = 0, side = kSide; level < kLevels; ++level, side /= 2) {
    std::vector<std::uint8_t> blocks(std::size_t(squish::GetStorageRequirements(side, side, squish::kDxt3)));
    squish::CompressImage(levelPixels(side, level).data(), side, side, blocks.data(), squish::kDxt3);
    file.insert(file.end(), blocks.begin(), blocks.end());
    if (levelData) levelData->push_back(blocks);
  }
  return file;
}

class TextureStoreTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    settings() = SaverSettings{};
    host = std::make_unique<SceneTestHost>(64, 64);
    shell = std::make_unique<RenderShell>(*host, clock);
    host->attach(shell.get());
    if (!host->createWindow("store")) GTEST_SKIP() << "no display";
    ASSERT_EQ(host->startRun({}).status, S_OK);
    DisplayEnvironment& env = host->display();
    sceneDevice() = SceneDevice{&env.direct3D(), &env.device(), &env.viewport(), &env.renderTarget(), 64, 64};
    store.formatTable() = {};
  }
  void TearDown() override {
    store.clear();
    sceneDevice() = {};
    host->releaseRun();
    shell.reset();
    SceneTest::TearDown();
  }

  // Every level of a texture, decoded to RGBA, with its description.
  std::vector<std::pair<SurfaceDesc, std::vector<std::uint8_t>>> levels(RenderSurface texture) {
    std::vector<std::pair<SurfaceDesc, std::vector<std::uint8_t>>> out;
    while (texture) {
      SurfaceDesc d;
      EXPECT_EQ(texture.lock(d, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
      const FormatKind kind = classifyFormat(d.pixelFormat);
      const std::size_t pitch = isCompressed(kind) ? formatPitch(kind, d.width) : std::size_t(d.pitch);
      out.emplace_back(d, decodeToRgba(kind, static_cast<const std::uint8_t*>(d.surface), pitch, d.width, d.height));
      texture.unlock();
      RenderSurface next;
      texture.getAttachedSurface(SurfaceCaps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX}, next);
      texture = next;
    }
    return out;
  }

  std::unique_ptr<RenderShell> shell;
  TextureStore store;
};

std::vector<std::uint8_t> flipped(const std::vector<std::uint8_t>& rgba, int side) {
  std::vector<std::uint8_t> out(rgba.size());
  for (int y = 0; y < side; ++y)
    std::memcpy(&out[std::size_t(y) * side * 4], &rgba[std::size_t(side - 1 - y) * side * 4], std::size_t(side) * 4);
  return out;
}

TEST_F(TextureStoreTest, ANameIsLoadedOnceAndFoundInAnyCase) {
  writeFile(dir->path() / "Test_Cloud.dds", dxt3File());
  EXPECT_EQ(store.addTexture("Test_Cloud.dds"), S_OK);
  EXPECT_EQ(store.addTexture("TEST_CLOUD.DDS"), S_OK);
  EXPECT_EQ(store.size(), 1u);
  EXPECT_TRUE(store.getTexture("test_cloud.dds"));
  EXPECT_EQ(store.removeTexture("TEST_cloud.dds"), S_OK);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.addTexture(""), kNoTextureName);
}

TEST_F(TextureStoreTest, ADxt3ChainBecomesADxt3TextureOfNineMirroredLevels) {
  std::vector<std::vector<std::uint8_t>> data;
  writeFile(dir->path() / "chain.dds", dxt3File(&data));
  ASSERT_EQ(store.addTexture("chain.dds"), S_OK);
  const auto got = levels(store.getTexture("chain.dds"));
  ASSERT_EQ(got.size(), std::size_t(kLevels));
  for (int level = 0, side = kSide; level < kLevels; ++level, side /= 2) {
    SCOPED_TRACE(level);
    EXPECT_EQ(got[std::size_t(level)].first.pixelFormat.fourCC, kFourCCDxt3);
    EXPECT_EQ(got[std::size_t(level)].first.width, std::uint32_t(side));
    const std::vector<std::uint8_t> source =
        decodeToRgba(FormatKind::Dxt3, data[std::size_t(level)].data(), formatPitch(FormatKind::Dxt3, std::uint32_t(side)),
                     std::uint32_t(side), std::uint32_t(side));
    EXPECT_EQ(got[std::size_t(level)].second, flipped(source, side));
  }
}

TEST_F(TextureStoreTest, TheShippedCloudsAreDxt3ChainsAndHardwareTexturesAreManaged) {
  sceneDevice().hardware = true;
  ASSERT_EQ(store.addTexture("Cloud0.dds"), S_OK);
  const auto got = levels(store.getTexture("CLOUD0.DDS"));
  ASSERT_EQ(got.size(), std::size_t(kLevels));
  EXPECT_EQ(got[0].first.width, 256u);
  EXPECT_EQ(got[0].first.pixelFormat.fourCC, kFourCCDxt3);
  EXPECT_TRUE(got[0].first.caps.caps2 & DDSCAPS2_TEXTUREMANAGE);
  EXPECT_FALSE(got[0].first.caps.caps & DDSCAPS_SYSTEMMEMORY);
}

TEST_F(TextureStoreTest, WithoutCompressedTexturesTheFormatHasFourAlphaBits) {
  settings().noCompressedTextures = true;
  writeFile(dir->path() / "plain.dds", dxt3File());
  ASSERT_EQ(store.addTexture("plain.dds"), S_OK);
  const auto got = levels(store.getTexture("plain.dds"));
  ASSERT_EQ(got.size(), std::size_t(kLevels));
  const PixelFormat& f = got[0].first.pixelFormat;
  EXPECT_EQ(f.fourCC, 0u);
  EXPECT_EQ(f.alphaMask, 0xF000u);  // A4R4G4B4
  // The top level still shows the picture, mirrored: its first row is the
  // source's last (alpha 68 becomes 4 bits, 0x44).
  EXPECT_EQ(got[0].second[3], 0x44);
  EXPECT_EQ(got[0].second[std::size_t(kSide - 1) * kSide * 4 + 3], 0xFF);
}

TEST_F(TextureStoreTest, APictureFillsTheCornerOfAPowerOfTwoTexture) {
  writeFile(dir->path() / "wide.png", pngBytes(300, 200, [](int x, int y) {
              return 0xFF000000u | std::uint32_t(x % 256) << 16 | std::uint32_t(y) << 8 | 0x40;
            }));
  ASSERT_EQ(store.addTexture("wide.png"), S_OK);
  const auto got = levels(store.getTexture("wide.png"));
  ASSERT_EQ(got.size(), 1u);
  const SurfaceDesc& d = got[0].first;
  EXPECT_EQ(d.width, 512u);
  EXPECT_EQ(d.height, 256u);
  EXPECT_EQ(d.pixelFormat.fourCC, 0u);
  // Stored upside down: the picture's top row is the texture's last.
  auto at = [&](int x, int y) { return &got[0].second[(std::size_t(y) * 512 + std::size_t(x)) * 4]; };
  EXPECT_EQ(at(10, 255)[0], 10);
  EXPECT_EQ(at(10, 255)[1], 0);
  EXPECT_EQ(at(299, 56)[1], 199);
  // The rest of the texture stays black.
  EXPECT_EQ(at(300, 255)[0] + at(300, 255)[1] + at(300, 255)[2], 0);
  EXPECT_EQ(at(10, 55)[0] + at(10, 55)[1] + at(10, 55)[2], 0);
}

TEST_F(TextureStoreTest, TextureSidesArePowersOfTwoUpTo1024) {
  const struct {
    int w, h;
    std::uint32_t tw, th;
  } cases[] = {{1, 1, 2, 2}, {2000, 100, 1024, 128}, {100, 2000, 1024, 1024}, {300, 200, 512, 256}, {256, 256, 256, 256}};
  for (const auto& c : cases) {
    std::uint32_t tw = 0, th = 0;
    pictureTextureSize(c.w, c.h, tw, th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
  }
  // A one-pixel Windows bitmap through the bitmap loader.
  std::vector<unsigned char> bmp(14 + 40 + 4, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  auto u32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
  u32(10, 54), u32(14, 40), u32(18, 1), u32(22, 1), u32(26, 1 | 24 << 16);
  bmp[54] = 0x30, bmp[55] = 0x20, bmp[56] = 0x10;
  writeFile(dir->path() / "dot.bmp", bmp);
  ASSERT_EQ(store.addTexture("dot.bmp"), S_OK);
  const auto got = levels(store.getTexture("dot.bmp"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first.width, 2u);
  EXPECT_EQ(got[0].second[std::size_t(2 * 4)], 0x10);  // row 1 (mirrored), column 0: red
}

TEST_F(TextureStoreTest, ANameFoundNowhereLeavesNoEntry) {
  EXPECT_EQ(store.addTexture("nowhere.dds"), E_FAIL);
  EXPECT_EQ(store.addTexture("nowhere.png"), E_FAIL);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(store.getTexture("nowhere.dds"));
}

TEST_F(TextureStoreTest, ADdsWhoseHeaderLiesIsRefused) {
  const std::vector<std::uint8_t> good = dxt3File();
  const struct {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
  } cases[] = {
      {"data cut short", [](auto& f) { f.pop_back(); }},
      {"more levels than the chain", [](auto& f) { put32(f, 28, 12); }},
      {"a larger size", [](auto& f) { put32(f, 12, 1024), put32(f, 16, 1024), put32(f, 20, 1024 * 1024); }},
      {"a linear size of another level", [](auto& f) { put32(f, 20, 4096); }},
      {"no width", [](auto& f) { put32(f, 16, 0); }},
      {"an unknown format", [](auto& f) { put32(f, 84, makeFourCC('A', 'T', 'I', '2')); }},
      {"a huge side", [](auto& f) { put32(f, 12, 0x40000000), put32(f, 20, 0); }},
      {"no magic", [](auto& f) { f[0] = 'X'; }},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bad = good;
    c.change(bad);
    writeFile(dir->path() / "bad.dds", bad);
    EXPECT_EQ(store.addTexture("bad.dds"), E_FAIL) << c.what;
    EXPECT_EQ(store.size(), 0u) << c.what;
  }
}

TEST_F(TextureStoreTest, ReleasedTexturesAreMadeAgainFromTheirSources) {
  writeFile(dir->path() / "again.dds", dxt3File());
  ASSERT_EQ(store.addTexture("again.dds"), S_OK);
  const auto before = levels(store.getTexture("again.dds"));
  store.releaseTextures();
  EXPECT_EQ(store.size(), 1u);
  EXPECT_FALSE(store.getTexture("again.dds"));
  ASSERT_EQ(store.restoreTextures(), S_OK);
  const auto after = levels(store.getTexture("again.dds"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].second, before[0].second);
  std::filesystem::remove(dir->path() / "again.dds");
  store.releaseTextures();
  EXPECT_EQ(store.restoreTextures(), E_FAIL);
}

}  // namespace
}  // namespace wavenel::test
