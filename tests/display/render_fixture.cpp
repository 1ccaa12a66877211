#include "display/render_fixture.h"

#include <cstring>

#include "platform/video.h"

namespace wavenel::test {

void RenderFixture::SetUp() {
  if (!initVideo()) GTEST_SKIP() << "no display";
  window = targetFillsWindow ? std::make_unique<RenderWindow>("render test", 0, 0, kTargetSide + kFrameLeft + kFrameRight,
                                                              kTargetSide + kFrameTop + kFrameBottom)
                             : std::make_unique<RenderWindow>("render test", 0, 0, 200, 200);
  ASSERT_TRUE(window->valid());
  ASSERT_EQ(RenderSystem::create(nullptr, system), S_OK);
  ASSERT_EQ(system.setCooperativeLevel(window.get(), DDSCL_NORMAL), S_OK);
  DeviceDescription hw, hel;
  ASSERT_EQ(system.findDevice(kRgbDeviceGuid, hw, hel), S_OK);
  ASSERT_EQ(system.createSurface(makeSurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE), primary), S_OK);
  SurfaceDesc back = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
  back.width = back.height = kTargetSide;
  ASSERT_EQ(system.createSurface(back, target), S_OK);
  SurfaceDesc z =
      makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY);
  z.width = z.height = kTargetSide;
  z.pixelFormat.flags = DDPF_ZBUFFER;
  z.pixelFormat.bitCount = 16;
  z.pixelFormat.redMask = 0xFFFF;
  ASSERT_EQ(system.createSurface(z, zBuffer), S_OK);
  ASSERT_EQ(target.addAttachedSurface(zBuffer), S_OK);
  ASSERT_EQ(system.createDevice(kRgbDeviceGuid, target, device), S_OK);
  ASSERT_EQ(system.createViewport(viewport), S_OK);
  ASSERT_EQ(device.addViewport(viewport), S_OK);
  Viewport2 vp;
  vp.width = vp.height = kTargetSide;
  ASSERT_EQ(viewport.setViewport2(vp), S_OK);
  ASSERT_EQ(device.setCurrentViewport(viewport), S_OK);
  device.setRenderState(RenderState::CullMode, D3DCULL_NONE);
  ASSERT_EQ(device.beginScene(), S_OK);
}

void RenderFixture::TearDown() {
  if (device) device.endScene();
  viewport.release();
  device.release();
  zBuffer.release();
  target.release();
  primary.release();
  system.release();
  window.reset();
}

void RenderFixture::clear(std::uint32_t color) {
  const Rect all{0, 0, std::int32_t(kTargetSide), std::int32_t(kTargetSide)};
  ASSERT_EQ(viewport.clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), S_OK);
}

Rgba RenderFixture::pixel(int x, int y) {
  SurfaceDesc desc;
  EXPECT_EQ(target.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
  const auto* p = static_cast<const std::uint8_t*>(desc.surface) + y * desc.pitch + x * 4;
  const Rgba result{p[2], p[1], p[0], p[3]};
  target.unlock();
  return result;
}

void RenderFixture::drawQuad(float x0, float y0, float x1, float y1, float z, std::uint32_t color) {
  const LitVertex v[4] = {{x0, y0, z, 0, color, 0, 0, 1},
                          {x0, y1, z, 0, color, 0, 0, 0},
                          {x1, y1, z, 0, color, 0, 1, 0},
                          {x1, y0, z, 0, color, 0, 1, 1}};
  const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_LVERTEX, v, 4, indices, 6,
                                        D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS),
            S_OK);
}

RenderSurface RenderFixture::makeTexture(std::uint32_t width, std::uint32_t height, const PixelFormat& format) {
  SurfaceDesc d = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE);
  d.width = width;
  d.height = height;
  d.pixelFormat = format;
  RenderSurface texture;
  EXPECT_EQ(system.createSurface(d, texture), S_OK);
  return texture;
}

void RenderFixture::useMaterial(const Material& m, RenderMaterial& material) {
  ASSERT_EQ(system.createMaterial(material), S_OK);
  ASSERT_EQ(material.setMaterial(m), S_OK);
  std::uint32_t handle = 0;
  ASSERT_EQ(material.getHandle(device, handle), S_OK);
  ASSERT_EQ(device.setLightState(LightState::Material, handle), S_OK);
}

void RenderFixture::fill(RenderSurface& texture, std::uint32_t argb) {
  SurfaceDesc desc;
  ASSERT_EQ(texture.lock(desc, DDLOCK_WAIT | DDLOCK_WRITEONLY), S_OK);
  for (std::uint32_t y = 0; y < desc.height; ++y) {
    auto* row = static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch;
    for (std::uint32_t x = 0; x < desc.width; ++x) std::memcpy(row + x * 4, &argb, 4);
  }
  ASSERT_EQ(texture.unlock(), S_OK);
}

}  // namespace wavenel::test
