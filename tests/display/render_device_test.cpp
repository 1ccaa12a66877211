// The render device drawn for real on Mesa's software rasterizer and read
// back: lighting, alpha test, blending, texture stages, compressed textures,
// the mirrored copy, shading, lines and depth.

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/render_fixture.h"
#include "platform/pixel_formats.h"
#include "platform/text_renderer.h"

namespace wavenel::test {
namespace {

using RenderDeviceTest = RenderFixture;

void expectNear(const Rgba& got, const Rgba& want, int tolerance) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
}

int toByte(float v) { return int(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

TEST_F(RenderDeviceTest, LitTriangleMatchesTheFixedFunctionFormula) {
  Material m;
  m.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  m.ambient = {1.0f, 0.5f, 0.0f, 1.0f};
  m.emissive = {0.0f, 0.1f, 0.0f, 0.0f};
  RenderMaterial material;
  ASSERT_NO_FATAL_FAILURE(useMaterial(m, material));
  ASSERT_EQ(device.setLightState(LightState::Ambient, 0xFF404040u), S_OK);
  RenderLight light;
  ASSERT_EQ(system.createLight(light), S_OK);
  Light2 l;
  l.type = D3DLIGHT_DIRECTIONAL;
  l.color = {1.0f, 1.0f, 1.0f, 1.0f};
  l.direction = {0.6f, 0.0f, 0.8f};  // N·L = 0.8 for a normal facing the eye
  ASSERT_EQ(light.setLight(l), S_OK);
  ASSERT_EQ(viewport.addLight(light), S_OK);
  ASSERT_EQ(device.setTexture(0, RenderSurface{}), S_OK);
  clear(0xFF000000u);
  const NormalVertex v[3] = {
      {-1, -1, 0.5f, 0, 0, -1, 0, 0}, {-1, 3, 0.5f, 0, 0, -1, 0, 0}, {3, -1, 0.5f, 0, 0, -1, 0, 0}};
  const std::uint16_t indices[3] = {0, 1, 2};
  ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_VERTEX, v, 3, indices, 3, 0), S_OK);
  const float ambient = 64.0f / 255.0f, nl = 0.8f;
  const Rgba want{toByte(0.0f + ambient * 1.0f + 0.5f * nl), toByte(0.1f + ambient * 0.5f + 0.25f * nl),
                  toByte(0.0f + ambient * 0.0f + 1.0f * nl)};
  expectNear(pixel(32, 32), want, 2);
  light.release();
  material.release();
}

TEST_F(RenderDeviceTest, AlphaTestPassesAtTheReferenceValue) {
  clear(0xFF0000FFu);
  device.setRenderState(RenderState::AlphaTestEnable, 1);
  device.setRenderState(RenderState::AlphaRef, 80);
  device.setRenderState(RenderState::AlphaFunc, D3DCMP_GREATEREQUAL);
  device.setTextureStageState(0, TextureStageState::ColorOp, D3DTOP_SELECTARG2);
  device.setTextureStageState(0, TextureStageState::AlphaOp, D3DTOP_SELECTARG2);
  device.setTextureStageState(0, TextureStageState::AlphaArg2, D3DTA_DIFFUSE);
  device.setTextureStageState(0, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  drawQuad(-1, -1, 0, 1, 0.5f, 0x50FF0000u);  // alpha 80: kept
  drawQuad(0, -1, 1, 1, 0.5f, 0x4FFF0000u);   // alpha 79: discarded
  expectNear(pixel(16, 32), Rgba{255, 0, 0}, 0);
  expectNear(pixel(48, 32), Rgba{0, 0, 255}, 0);
}

TEST_F(RenderDeviceTest, SourceAlphaBlending) {
  clear(0xFF0000FFu);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::SrcBlend, D3DBLEND_SRCALPHA);
  device.setRenderState(RenderState::DestBlend, D3DBLEND_INVSRCALPHA);
  // Texture (none: white) alpha times the vertex alpha, as the scene sets it.
  device.setTextureStageState(0, TextureStageState::AlphaOp, D3DTOP_MODULATE);
  drawQuad(-1, -1, 1, 1, 0.5f, 0x40FF0000u);
  expectNear(pixel(32, 32), Rgba{64, 0, 191}, 1);
}

TEST_F(RenderDeviceTest, TwoStagesModulate) {
  RenderSurface first = makeTexture(1, 1, formatOf(FormatKind::A8R8G8B8));
  RenderSurface second = makeTexture(1, 1, formatOf(FormatKind::A8R8G8B8));
  fill(first, 0xFFC86432u);   // 200, 100, 50
  fill(second, 0xFF80FF40u);  // 128, 255, 64
  clear(0xFF000000u);
  device.setTexture(0, first);
  device.setTexture(1, second);
  device.setTextureStageState(1, TextureStageState::ColorOp, D3DTOP_MODULATE);
  device.setTextureStageState(1, TextureStageState::ColorArg1, D3DTA_TEXTURE);
  device.setTextureStageState(1, TextureStageState::ColorArg2, D3DTA_CURRENT);
  drawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFFu);
  expectNear(pixel(32, 32), Rgba{200 * 128 / 255, 100, 50 * 64 / 255}, 2);
  device.setTexture(0, RenderSurface{});
  device.setTexture(1, RenderSurface{});
}

// Each stage operation and argument modifier on one texel and one vertex
// colour; the second stage shows the first stage's alpha as grey.
TEST_F(RenderDeviceTest, StageOperationsAndArgumentModifiers) {
  constexpr std::uint32_t kFactor = 3;  // the texture factor: white
  struct Case {
    const char* name;
    std::uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    bool showAlpha;
    Rgba want;
  };
  // Texel 200, 100, 50 with alpha 128; vertex colour 64, 128, 192, opaque.
  const Case cases[] = {
      {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, false, {50, 50, 38}},
      {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, false, {100, 100, 75}},
      {"modulate 4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, false, {201, 201, 151}},
      {"add, clamped", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, false, {255, 228, 242}},
      {"complemented texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0,
       0, false, {55, 155, 205}},
      {"complemented diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_DISABLE, 0,
       0, false, {191, 127, 63}},
      {"replicated alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0,
       0, false, {128, 128, 128}},
      {"texture factor", D3DTOP_SELECTARG1, kFactor, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, false, {255, 255, 255}},
      {"alpha of the texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, true, {128, 128, 128}},
      {"complemented alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, true, {127, 127, 127}},
      {"alpha added", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE,
       D3DTA_TEXTURE, true, {255, 255, 255}},
      {"alpha modulated", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_TEXTURE, true, {64, 64, 64}},
  };
  RenderSurface texture = makeTexture(1, 1, formatOf(FormatKind::A8R8G8B8));
  fill(texture, 0x80C86432u);
  device.setTexture(0, texture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear(0xFF000000u);
    device.setTextureStageState(0, TextureStageState::ColorOp, c.colorOp);
    device.setTextureStageState(0, TextureStageState::ColorArg1, c.colorArg1);
    device.setTextureStageState(0, TextureStageState::ColorArg2, c.colorArg2);
    device.setTextureStageState(0, TextureStageState::AlphaOp, c.alphaOp);
    device.setTextureStageState(0, TextureStageState::AlphaArg1, c.alphaArg1);
    device.setTextureStageState(0, TextureStageState::AlphaArg2, c.alphaArg2);
    device.setTextureStageState(1, TextureStageState::ColorOp, c.showAlpha ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    device.setTextureStageState(1, TextureStageState::ColorArg1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    drawQuad(-1, -1, 1, 1, 0.5f, 0xFF4080C0u);
    expectNear(pixel(32, 32), c.want, 2);
  }
  device.setTextureStageState(1, TextureStageState::ColorOp, D3DTOP_DISABLE);
  device.setTexture(0, RenderSurface{});
}

// An 8 × 8 picture with alpha, its DXT3 blocks and squish's decoding of them.
struct Dxt3Picture {
  std::vector<std::uint8_t> rgba, blocks, decoded;
  Dxt3Picture() : rgba(8 * 8 * 4), decoded(8 * 8 * 4) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        std::uint8_t* p = &rgba[(y * 8 + x) * 4];
        p[0] = std::uint8_t(x * 32), p[1] = std::uint8_t(y * 32), p[2] = std::uint8_t(255 - x * 16);
        p[3] = std::uint8_t(255 - y * 16);
      }
    blocks.resize(std::size_t(squish::GetStorageRequirements(8, 8, squish::kDxt3)));
    squish::CompressImage(rgba.data(), 8, 8, blocks.data(), squish::kDxt3);
    squish::DecompressImage(decoded.data(), 8, 8, blocks.data(), squish::kDxt3);
  }
};

void writeAll(RenderSurface& surface, const std::vector<std::uint8_t>& bytes) {
  SurfaceDesc desc;
  ASSERT_EQ(surface.lock(desc, DDLOCK_WAIT), S_OK);
  ASSERT_TRUE(desc.flags & DDSD_LINEARSIZE);
  ASSERT_EQ(std::size_t(desc.pitch), bytes.size());
  std::memcpy(desc.surface, bytes.data(), bytes.size());
  ASSERT_EQ(surface.unlock(), S_OK);
}

TEST_F(RenderDeviceTest, Dxt3TextureDrawsLikeItsSquishDecodedTwin) {
  const Dxt3Picture picture;
  RenderSurface compressed = makeTexture(8, 8, formatOf(FormatKind::Dxt3));
  writeAll(compressed, picture.blocks);
  RenderSurface twin = makeTexture(8, 8, formatOf(FormatKind::A8R8G8B8));
  ASSERT_EQ(twin.blt(nullptr, compressed, nullptr, DDBLT_WAIT), S_OK);
  // The twin holds exactly what libsquish decodes.
  SurfaceDesc desc;
  ASSERT_EQ(twin.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
  const auto* texels = static_cast<const std::uint8_t*>(desc.surface);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(texels[i * 4 + 2], picture.decoded[i * 4]) << i;
    ASSERT_EQ(texels[i * 4 + 3], picture.decoded[i * 4 + 3]) << i;
  }
  twin.unlock();
  std::vector<Rgba> drawn[2];
  for (int pass = 0; pass < 2; ++pass) {
    clear(0xFF000000u);
    device.setTexture(0, pass == 0 ? compressed : twin);
    drawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFFu);
    for (int ty = 0; ty < 8; ++ty)
      for (int tx = 0; tx < 8; ++tx) drawn[pass].push_back(pixel(tx * 8 + 4, ty * 8 + 4));
  }
  device.setTexture(0, RenderSurface{});
  for (std::size_t i = 0; i < 64; ++i) {
    expectNear(drawn[0][i], drawn[1][i], 3);
    expectNear(drawn[1][i], Rgba{picture.decoded[i * 4], picture.decoded[i * 4 + 1], picture.decoded[i * 4 + 2]}, 1);
  }
}

TEST_F(RenderDeviceTest, MirrorUpDownCopyReversesRows) {
  SurfaceDesc staging = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                        DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  staging.width = 4, staging.height = 4;
  staging.pixelFormat = formatOf(FormatKind::A8R8G8B8);
  RenderSurface source;
  ASSERT_EQ(system.createSurface(staging, source), S_OK);
  SurfaceDesc desc;
  ASSERT_EQ(source.lock(desc, DDLOCK_WAIT), S_OK);
  for (std::uint32_t y = 0; y < 4; ++y)
    std::memset(static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch, int(y + 1), 16);
  source.unlock();
  RenderSurface texture = makeTexture(4, 4, formatOf(FormatKind::A8R8G8B8));
  ASSERT_EQ(texture.blt(nullptr, source, nullptr, DDBLT_WAIT | DDBLT_DDFX, DDBLTFX_MIRRORUPDOWN), S_OK);
  ASSERT_EQ(texture.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
  for (std::uint32_t y = 0; y < 4; ++y)
    EXPECT_EQ(static_cast<const std::uint8_t*>(desc.surface)[y * desc.pitch], 4 - y);
  texture.unlock();

  // Compressed levels are flipped block by block without loss.
  const Dxt3Picture picture;
  RenderSurface dxt = makeTexture(8, 8, formatOf(FormatKind::Dxt3));
  writeAll(dxt, picture.blocks);
  RenderSurface mirrored = makeTexture(8, 8, formatOf(FormatKind::Dxt3));
  ASSERT_EQ(mirrored.blt(nullptr, dxt, nullptr, DDBLT_WAIT | DDBLT_DDFX, DDBLTFX_MIRRORUPDOWN), S_OK);
  ASSERT_EQ(mirrored.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
  std::vector<std::uint8_t> decoded(8 * 8 * 4);
  squish::DecompressImage(decoded.data(), 8, 8, desc.surface, squish::kDxt3);
  mirrored.unlock();
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(0, std::memcmp(&decoded[y * 32], &picture.decoded[(7 - y) * 32], 32)) << "row " << y;
}

// Once drawn, a texture's texels live in GL only: a later lock or copy
// reads them back as they were written.
TEST_F(RenderDeviceTest, DrawnTexturesGiveBackTheirTexels) {
  for (FormatKind kind : {FormatKind::A8R8G8B8, FormatKind::A4R4G4B4, FormatKind::R5G6B5, FormatKind::A1R5G5B5}) {
    SCOPED_TRACE(int(kind));
    RenderSurface texture = makeTexture(8, 4, formatOf(kind));
    SurfaceDesc desc;
    ASSERT_EQ(texture.lock(desc, DDLOCK_WAIT | DDLOCK_WRITEONLY), S_OK);
    const std::size_t bytes = std::size_t(desc.pitch) * desc.height;
    std::vector<std::uint8_t> written(bytes);
    for (std::size_t i = 0; i < bytes; ++i) written[i] = std::uint8_t(i * 37 + 11);
    std::memcpy(desc.surface, written.data(), bytes);
    texture.unlock();
    clear(0xFF000000u);
    device.setTexture(0, texture);
    drawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFFu);
    device.setTexture(0, RenderSurface{});
    ASSERT_EQ(texture.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
    EXPECT_EQ(0, std::memcmp(desc.surface, written.data(), bytes));
    texture.unlock();
    RenderSurface copy = makeTexture(8, 4, formatOf(kind));
    ASSERT_EQ(copy.blt(nullptr, texture, nullptr, DDBLT_WAIT), S_OK);
    ASSERT_EQ(copy.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
    EXPECT_EQ(0, std::memcmp(desc.surface, written.data(), bytes));
    copy.unlock();
  }
}

TEST_F(RenderDeviceTest, FlatShadingTakesTheFirstVertexColour) {
  const LitVertex v[3] = {{-1, -1, 0.5f, 0, 0xFFFF0000u, 0, 0, 0},
                          {-1, 3, 0.5f, 0, 0xFF00FF00u, 0, 0, 0},
                          {3, -1, 0.5f, 0, 0xFF0000FFu, 0, 0, 0}};
  const std::uint16_t indices[3] = {0, 1, 2};
  device.setTextureStageState(0, TextureStageState::ColorOp, D3DTOP_SELECTARG2);
  device.setTextureStageState(0, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  struct Case {
    std::uint32_t shade;
    bool uniform;
  };
  for (const Case c : {Case{D3DSHADE_FLAT, true}, Case{D3DSHADE_GOURAUD, false}}) {
    clear(0xFF000000u);
    device.setRenderState(RenderState::ShadeMode, c.shade);
    ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_LVERTEX, v, 3, indices, 3, 0), S_OK);
    const Rgba centre = pixel(32, 32);
    if (c.uniform) {
      expectNear(centre, Rgba{255, 0, 0}, 0);
    } else {
      EXPECT_GT(centre.g, 60);
      EXPECT_GT(centre.b, 60);
      EXPECT_LT(centre.r, 200);
    }
  }
}

TEST_F(RenderDeviceTest, LineListDrawsItsSegments) {
  clear(0xFF000000u);
  device.setTextureStageState(0, TextureStageState::ColorOp, D3DTOP_SELECTARG2);
  device.setTextureStageState(0, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  // Row 16 from the top is y = 1 − 16.5/32 in clip space.
  const float y = 1.0f - 16.5f / 32.0f;
  const LitVertex v[2] = {{-1, y, 0.5f, 0, 0xFF00FF00u, 0, 0, 0}, {1, y, 0.5f, 0, 0xFF00FF00u, 0, 0, 0}};
  const std::uint16_t indices[3] = {0, 1, 0};  // the odd last index is no line
  ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::LineList, D3DFVF_LVERTEX, v, 2, indices, 3, 0), S_OK);
  expectNear(pixel(32, 16), Rgba{0, 255, 0}, 0);
  expectNear(pixel(32, 20), Rgba{0, 0, 0}, 0);
}

TEST_F(RenderDeviceTest, DepthTestOnAndOff) {
  device.setTextureStageState(0, TextureStageState::ColorOp, D3DTOP_SELECTARG2);
  device.setTextureStageState(0, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
  for (const std::uint32_t zEnable : {1u, 0u}) {
    clear(0xFF000000u);
    device.setRenderState(RenderState::ZEnable, zEnable);
    device.setRenderState(RenderState::ZWriteEnable, 1);
    drawQuad(-1, -1, 1, 1, 0.2f, 0xFFFF0000u);  // near
    drawQuad(-1, -1, 1, 1, 0.8f, 0xFF00FF00u);  // far
    expectNear(pixel(32, 32), zEnable ? Rgba{255, 0, 0} : Rgba{0, 255, 0}, 0);
  }
}

TEST_F(RenderDeviceTest, IndicesBeyondTheVerticesAreRefused) {
  const LitVertex v[1] = {{0, 0, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0}};
  const std::uint16_t indices[3] = {0, 0, 7};
  EXPECT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_LVERTEX, v, 1, indices, 3, 0),
            DDERR_INVALIDPARAMS);
}

TEST_F(RenderDeviceTest, TextureFormatTableListsTheFormatsInOrder) {
  std::vector<PixelFormat> formats;
  ASSERT_EQ(device.enumTextureFormats(formats), S_OK);
  const FormatKind expected[] = {FormatKind::A8R8G8B8, FormatKind::X8R8G8B8, FormatKind::A4R4G4B4,
                                 FormatKind::A1R5G5B5, FormatKind::R5G6B5,   FormatKind::X1R5G5B5,
                                 FormatKind::Dxt1,     FormatKind::Dxt3,     FormatKind::Dxt5};
  ASSERT_EQ(formats.size(), std::size(expected));  // Mesa offers S3TC
  for (std::size_t i = 0; i < formats.size(); ++i) EXPECT_EQ(classifyFormat(formats[i]), expected[i]) << i;
  EXPECT_EQ(formats[0].alphaMask, 0xFF000000u);
  EXPECT_EQ(formats[2].alphaMask, 0xF000u);
  EXPECT_EQ(formats[4].greenMask, 0x07E0u);
  EXPECT_EQ(formats[5].greenMask, 0x03E0u);
  EXPECT_EQ(formats[7].fourCC, kFourCCDxt3);
}

TEST_F(RenderDeviceTest, MipChainIsWalkedThroughAttachedSurfaces) {
  SurfaceDesc d = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT,
                                  DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
  d.width = d.height = 256;
  d.mipMapCount = 9;
  d.pixelFormat = formatOf(FormatKind::Dxt3);
  RenderSurface level;
  ASSERT_EQ(system.createSurface(d, level), S_OK);
  std::size_t total = 0;
  int levels = 0;
  for (RenderSurface next; level; level = next, ++levels) {
    SurfaceDesc desc;
    ASSERT_EQ(level.getSurfaceDesc(desc), S_OK);
    total += std::size_t(desc.pitch);
    level.getAttachedSurface(SurfaceCaps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX}, next);
  }
  EXPECT_EQ(levels, 9);
  RenderSurface asTexture;
  EXPECT_EQ(target.queryTexture(asTexture), DDERR_INVALIDPARAMS);
  EXPECT_EQ(total, 87536u - 128u);  // the shipped cloud files: header plus this
}

}  // namespace
}  // namespace wavenel::test

namespace wavenel::test {
namespace {

// Position, normal and two texture pairs, the format 0x212.
struct ClothVertex {
  float x, y, z, nx, ny, nz, tu0, tv0, tu1, tv1;
};

TEST_F(RenderDeviceTest, SecondStageReadsItsOwnTextureCoordinates) {
  Material m;
  m.diffuse.a = 1;
  m.emissive = {1, 1, 1, 1};  // lit colour white whatever the light
  RenderMaterial material;
  ASSERT_NO_FATAL_FAILURE(useMaterial(m, material));
  RenderSurface first = makeTexture(2, 1, formatOf(FormatKind::A8R8G8B8));
  RenderSurface second = makeTexture(2, 1, formatOf(FormatKind::A8R8G8B8));
  const std::uint32_t firstTexels[2] = {0xFFFFFFFFu, 0xFF000000u}, secondTexels[2] = {0xFF000000u, 0xFF808080u};
  for (auto [texture, texels] : {std::pair{&first, firstTexels}, std::pair{&second, secondTexels}}) {
    SurfaceDesc desc;
    ASSERT_EQ(texture->lock(desc, DDLOCK_WAIT | DDLOCK_WRITEONLY), S_OK);
    std::memcpy(desc.surface, texels, 8);
    texture->unlock();
  }
  device.setTexture(0, first);
  device.setTexture(1, second);
  device.setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
  device.setTextureStageState(1, TextureStageState::ColorOp, D3DTOP_MODULATE);
  device.setTextureStageState(1, TextureStageState::ColorArg1, D3DTA_TEXTURE);
  device.setTextureStageState(1, TextureStageState::ColorArg2, D3DTA_CURRENT);
  clear(0xFF0000FFu);
  // Set 0 picks the white texel of the first texture, set 1 the grey one of the second.
  const ClothVertex v[3] = {{-1, -1, 0.5f, 0, 0, -1, 0.25f, 0.5f, 0.75f, 0.5f},
                            {-1, 3, 0.5f, 0, 0, -1, 0.25f, 0.5f, 0.75f, 0.5f},
                            {3, -1, 0.5f, 0, 0, -1, 0.25f, 0.5f, 0.75f, 0.5f}};
  const std::uint16_t indices[3] = {0, 1, 2};
  ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_CLOTHVERTEX, v, 3, indices, 3, 0), S_OK);
  expectNear(pixel(32, 32), Rgba{128, 128, 128}, 1);
  device.setTexture(0, RenderSurface{});
  device.setTexture(1, RenderSurface{});
  material.release();
}

TEST_F(RenderDeviceTest, MipLevelsAreUploadedAndSampled) {
  SurfaceDesc d = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                  DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
  d.width = d.height = 4;
  d.pixelFormat = formatOf(FormatKind::A8R8G8B8);
  RenderSurface top;
  ASSERT_EQ(system.createSurface(d, top), S_OK);
  RenderSurface level = top;
  for (const std::uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
    ASSERT_TRUE(level);
    fill(level, colour);
    RenderSurface next;
    level.getAttachedSurface(SurfaceCaps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP}, next);
    level = next;
  }
  EXPECT_FALSE(level);  // 4 × 4, 2 × 2, 1 × 1
  device.setTexture(0, top);
  device.setTextureStageState(0, TextureStageState::MipFilter, D3DTFP_POINT);
  clear(0xFF000000u);
  drawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFFu);  // magnified: the top level
  expectNear(pixel(10, 10), Rgba{255, 0, 0}, 0);
  clear(0xFF000000u);
  drawQuad(0, -1.0f / 32, 1.0f / 32, 0, 0.5f, 0xFFFFFFFFu);  // one pixel: the 1 × 1 level
  expectNear(pixel(32, 32), Rgba{0, 0, 255}, 0);
  device.setTexture(0, RenderSurface{});
}

// Texts are blended into the back buffer on the device; the picture must be
// the one the CPU blend gives from the same pixels, within rounding, with
// sprites cut at the target's edges and each pixel's alpha left alone.
TEST_F(RenderDeviceTest, CoverageBlendMatchesTheCpuBlendOfTheSamePixels) {
  SurfaceDesc desc;
  ASSERT_EQ(target.lock(desc, DDLOCK_WAIT | DDLOCK_WRITEONLY), S_OK);
  std::vector<std::uint32_t> expected(kTargetSide * kTargetSide);
  for (std::uint32_t y = 0; y < kTargetSide; ++y)
    for (std::uint32_t x = 0; x < kTargetSide; ++x)
      expected[y * kTargetSide + x] = 0x80000000u | (x * 4) << 16 | (y * 4) << 8 | ((x + y) * 2);
  for (std::uint32_t y = 0; y < kTargetSide; ++y)
    std::memcpy(static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch, &expected[y * kTargetSide], kTargetSide * 4);
  ASSERT_EQ(target.unlock(), S_OK);

  TextMask mask;
  mask.width = 20, mask.height = 9;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) mask.coverage.push_back(std::uint8_t((x * 13 + y * 29) % 256));
  struct Placed {
    int x, y;
    std::uint32_t colour;  // 0x00BBGGRR
  };
  const Placed placed[] = {{3, 4, 0x0A0A0A}, {2, 3, 0xFFFFFF}, {-5, 58, 0x505000}, {50, -3, 0x2040C0}};
  std::vector<CoverageSprite> sprites;
  for (const Placed& p : placed) {
    sprites.push_back({p.x, p.y, mask.width, mask.height, mask.coverage.data(), p.colour});
    blendMask(mask, p.x, p.y, p.colour, expected.data(), int(kTargetSide), int(kTargetSide), int(kTargetSide));
  }
  ASSERT_EQ(target.blendCoverage(sprites), S_OK);

  ASSERT_EQ(target.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
  int worst = 0;
  for (std::uint32_t y = 0; y < kTargetSide; ++y)
    for (std::uint32_t x = 0; x < kTargetSide; ++x) {
      const std::uint32_t got = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(desc.surface) +
                                                                      y * desc.pitch)[x];
      const std::uint32_t want = expected[y * kTargetSide + x];
      EXPECT_EQ(got >> 24, want >> 24) << x << "," << y;
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)));
    }
  target.unlock();
  EXPECT_LE(worst, 1);
}

// A back buffer just the size of its window is drawn straight into the
// window once presented: its depth test, its pixels read back after the
// present, written pixels and a change of the window's size stay those of a
// back buffer of its own.
class WindowTargetTest : public RenderFixture {
 protected:
  WindowTargetTest() { targetFillsWindow = true; }

  // Frame i: a clear of its own colour, a far red quad drawn over a near
  // green one on the left half and the right half only.
  static std::uint32_t clearColour(int i) { return 0xFF000000u | std::uint32_t(40 + 30 * i); }
  void draw(int i) {
    clear(clearColour(i));
    drawQuad(-0.5f, -0.5f, 0.0f, 0.5f, 0.2f, 0xFF00FF00u);
    drawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.8f, 0xFFFF0000u);
  }
  void expectPicture(int i, const char* when) {
    SCOPED_TRACE(std::string("frame ") + std::to_string(i) + ", " + when);
    const int b = int(clearColour(i) & 0xFF);
    const struct {
      int x, y;
      Rgba colour;
    } points[] = {{2, 2, {0, 0, b, 0}}, {61, 61, {0, 0, b, 0}}, {24, 32, {0, 255, 0, 0}}, {40, 32, {255, 0, 0, 0}}};
    for (const auto& p : points) expectNear(pixel(p.x, p.y), p.colour, 0);
  }
  void present() { ASSERT_EQ(primary.blt(nullptr, target, nullptr, DDBLT_WAIT), S_OK); }
};

TEST_F(WindowTargetTest, PresentedTargetKeepsItsPicture) {
  for (int i = 0; i < 3; ++i) {
    draw(i);
    expectPicture(i, "drawn");
    ASSERT_NO_FATAL_FAILURE(present());
    expectPicture(i, "presented");
  }
  // Pixels written through a lock are presented and read back.
  SurfaceDesc desc;
  ASSERT_EQ(target.lock(desc, DDLOCK_WAIT), S_OK);
  std::memset(desc.surface, 0xFF, 4);
  ASSERT_EQ(target.unlock(), S_OK);
  ASSERT_NO_FATAL_FAILURE(present());
  expectNear(pixel(0, 0), {255, 255, 255, 0}, 0);
  expectNear(pixel(2, 2), {0, 0, int(clearColour(2) & 0xFF), 0}, 0);
  // A window of another size, and back.
  for (const int extra : {16, 0}) {
    window->setWindowRect(Rect{0, 0, std::int32_t(kTargetSide) + kFrameLeft + kFrameRight + extra,
                               std::int32_t(kTargetSide) + kFrameTop + kFrameBottom + extra});
    for (int i = 3; i < 5; ++i) {
      draw(i);
      expectPicture(i, extra ? "larger window, drawn" : "own size again, drawn");
      ASSERT_NO_FATAL_FAILURE(present());
      expectPicture(i, extra ? "larger window, presented" : "own size again, presented");
    }
  }
}

}  // namespace
}  // namespace wavenel::test
