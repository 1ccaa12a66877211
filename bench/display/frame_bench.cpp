// One frame of the render device at 1280 × 720 on Mesa's software
// rasterizer (clear the depth buffer, draw one full-screen textured quad,
// present) against a bare SDL and GL clear-and-swap on the same window.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/sdl/gl_baseline.h"
#include "platform/render_system.h"
#include "platform/render_window.h"

namespace wavenel {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct LitVertex {
  float x, y, z;
  std::uint32_t reserved, diffuse, specular;
  float tu, tv;
};

std::unique_ptr<RenderWindow> benchWindow() {
  if (!initVideo()) return nullptr;
  auto window = std::make_unique<RenderWindow>("bench", 0, 0, kWidth + kFrameLeft + kFrameRight,
                                               kHeight + kFrameTop + kFrameBottom);
  if (!window->valid()) return nullptr;
  window->show();
  return window;
}

// The device objects of a windowed run with a z-buffer and one texture.
struct DeviceFrame {
  RenderSystem system;
  RenderSurface primary, back, z, texture;
  RenderDevice device;
  RenderViewport viewport;
  Rect screen;

  bool create(RenderWindow& window) {
    DeviceDescription hw, hel;
    if (RenderSystem::create(nullptr, system) < 0 || system.setCooperativeLevel(&window, DDSCL_NORMAL) < 0 ||
        system.findDevice(kRgbDeviceGuid, hw, hel) < 0)
      return false;
    if (system.createSurface(makeSurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE), primary) < 0) return false;
    SurfaceDesc d = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    d.width = kWidth, d.height = kHeight;
    if (system.createSurface(d, back) < 0) return false;
    SurfaceDesc zd = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                     DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY);
    zd.width = kWidth, zd.height = kHeight;
    zd.pixelFormat.flags = DDPF_ZBUFFER;
    zd.pixelFormat.bitCount = 16;
    if (system.createSurface(zd, z) < 0 || back.addAttachedSurface(z) < 0) return false;
    if (system.createDevice(kRgbDeviceGuid, back, device) < 0 || system.createViewport(viewport) < 0 ||
        device.addViewport(viewport) < 0)
      return false;
    Viewport2 vp;
    vp.width = kWidth, vp.height = kHeight;
    viewport.setViewport2(vp);
    device.setCurrentViewport(viewport);
    SurfaceDesc td = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_TEXTURE);
    td.width = td.height = 256;
    if (system.createSurface(td, texture) < 0) return false;
    SurfaceDesc locked;
    texture.lock(locked, DDLOCK_WAIT | DDLOCK_WRITEONLY);
    std::memset(locked.surface, 0x80, std::size_t(locked.pitch) * locked.height);
    texture.unlock();
    screen = window.clientScreenRect();
    return true;
  }

  void frame() {
    static const LitVertex quad[4] = {{-1, -1, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 1},
                                      {-1, 1, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0},
                                      {1, 1, 0.5f, 0, 0xFFFFFFFFu, 0, 1, 0},
                                      {1, -1, 0.5f, 0, 0xFFFFFFFFu, 0, 1, 1}};
    static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const Rect all{0, 0, kWidth, kHeight};
    viewport.clear2(1, &all, D3DCLEAR_ZBUFFER, 0x444444, 1.0f, 0);
    device.beginScene();
    device.setRenderState(RenderState::CullMode, D3DCULL_NONE);
    device.setRenderState(RenderState::ZEnable, 1);
    device.setTexture(0, texture);
    device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_LVERTEX, quad, 4, indices, 6,
                                D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    device.endScene();
    primary.blt(&screen, back, nullptr, DDBLT_WAIT);
  }
};

void BM_BareClearAndSwap(benchmark::State& state) {
  std::unique_ptr<RenderWindow> window = benchWindow();
  if (!window) return state.SkipWithError("no display");
  GlBaseline baseline(*window);
  if (!baseline.valid()) return state.SkipWithError("no GL context");
  for (auto _ : state) baseline.clearAndSwap();
}
BENCHMARK(BM_BareClearAndSwap)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_DeviceFrame(benchmark::State& state) {
  std::unique_ptr<RenderWindow> window = benchWindow();
  if (!window) return state.SkipWithError("no display");
  auto frame = std::make_unique<DeviceFrame>();
  if (!frame->create(*window)) return state.SkipWithError("device not created");
  for (auto _ : state) frame->frame();
}
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace wavenel
BENCHMARK_MAIN();
