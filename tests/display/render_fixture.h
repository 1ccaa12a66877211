#pragma once
// A small render device on a hidden window: a 64 × 64 back buffer with a
// 16-bit z-buffer on the RGB software rasterizer, and helpers to draw and
// read pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render_system.h"
#include "platform/render_window.h"

namespace wavenel::test {

inline constexpr std::uint32_t kTargetSide = 64;

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// Position and colour, the pre-lit format 0x1E2.
struct LitVertex {
  float x, y, z;
  std::uint32_t reserved;
  std::uint32_t diffuse;   // 0xAARRGGBB
  std::uint32_t specular;  // 0xAARRGGBB
  float tu, tv;
};

// Position, normal and one texture pair, the format 0x112.
struct NormalVertex {
  float x, y, z, nx, ny, nz, tu, tv;
};

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Clears the target to colour and the depth buffer to 1.
  void clear(std::uint32_t color);
  Rgba pixel(int x, int y);
  // A quad covering x0..x1, y0..y1 in clip space at depth z, two triangles.
  void drawQuad(float x0, float y0, float x1, float y1, float z, std::uint32_t color);
  RenderSurface makeTexture(std::uint32_t width, std::uint32_t height, const PixelFormat& format);
  // Fills a whole 32-bit texture with one 0xAARRGGBB value.
  void fill(RenderSurface& texture, std::uint32_t argb);
  // Makes material with the values m and makes it the device's current one.
  void useMaterial(const Material& m, RenderMaterial& material);

  // The window's client area just the size of the back buffer, else larger.
  bool targetFillsWindow = false;
  std::unique_ptr<RenderWindow> window;
  RenderSystem system;
  RenderSurface primary, target, zBuffer;
  RenderDevice device;
  RenderViewport viewport;
};

}  // namespace wavenel::test
