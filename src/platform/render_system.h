#pragma once
// The render device: surfaces, the 3D device, viewports, materials and
// lights over OpenGL 3.3 core, with the meaning and status codes of the
// classic immediate-mode interfaces that the program was written against.
//
// Every object is a handle sharing one reference-counted implementation;
// release() drops the handle and returns the references left, as Release
// does. Every object made by a RenderSystem holds a reference to it, so a
// texture kept past the end of the environment shows in the system's count.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_types.h"
#include "platform/video.h"

namespace wavenel {

class RenderWindow;
struct RenderCore;
struct SurfaceImpl;
struct DeviceImpl;
struct ViewportImpl;
struct MaterialImpl;
struct LightImpl;
struct ClipperImpl;

// Test hook at the platform edge: called before each creation step with the
// step and what it is about. A negative result makes the step fail with it;
// a positive one makes a display-mode change succeed without changing the
// mode (for modes the test display lacks), and for GetDisplayMode is the
// bits per pixel to report (for depths the test display lacks); 0 lets the
// step run.
enum class RenderStep {
  CreateSystem,
  QueryDirect3D,
  SetCooperativeLevel,
  GetDisplayMode,
  SetDisplayMode,
  CreateSurface,
  CreateDevice,
  CreateViewport
};
struct RenderStepInfo {
  RenderStep step = RenderStep::CreateSystem;
  Guid device;                                            // CreateDevice
  std::uint32_t width = 0, height = 0, bitsPerPixel = 0;  // SetDisplayMode, CreateSurface
  std::uint32_t caps = 0;                                 // CreateSurface
};
using RenderFaultHook = std::function<Status(const RenderStepInfo&)>;
void setRenderFaultHook(RenderFaultHook hook);

// An 8-bit coverage mask (top row first) to blend into a render target in
// one colour, 0x00BBGGRR, at (x, y) pixels from the target's top-left corner.
struct CoverageSprite {
  std::int32_t x = 0, y = 0;
  std::int32_t width = 0, height = 0;
  const std::uint8_t* coverage = nullptr;  // width × height bytes
  std::uint32_t colour = 0;
};

class RenderSurface {
 public:
  RenderSurface() = default;
  explicit operator bool() const { return impl_ != nullptr; }
  friend bool operator==(const RenderSurface& a, const RenderSurface& b) { return a.impl_ == b.impl_; }

  Status getSurfaceDesc(SurfaceDesc& desc) const;
  // Locks the whole surface; desc receives the size, pitch (or linear size)
  // and the pixel address. Flags DDLOCK_*.
  Status lock(SurfaceDesc& desc, std::uint32_t flags);
  Status unlock();
  // Blends the sprites, in order, into a render target where it lies,
  // without reading it back: colour × coverage + pixel × (1 − coverage),
  // the pixel's alpha kept. Other surfaces: DDERR_UNSUPPORTED.
  Status blendCoverage(const std::vector<CoverageSprite>& sprites);
  // The next surface in the chain with all of caps.caps (mip level, back buffer).
  Status getAttachedSurface(const SurfaceCaps& caps, RenderSurface& out) const;
  // Attaches a z-buffer of the same size to a render target.
  Status addAttachedSurface(const RenderSurface& zBuffer);
  // Copies src (whole, or srcRect) onto this surface (whole, or dstRect),
  // converting formats; DDBLT_DDFX with fx DDBLTFX_MIRRORUPDOWN reverses the
  // rows. A back buffer blitted onto the primary surface is presented.
  Status blt(const Rect* dstRect, const RenderSurface& src, const Rect* srcRect, std::uint32_t flags,
             std::uint32_t fx = 0);
  // Presents the attached back buffer of a full-screen primary surface.
  Status flip(std::uint32_t flags);
  // The texture interface of a texture surface (the surface itself here);
  // fails for other surfaces.
  Status queryTexture(RenderSurface& texture) const;
  Status setClipper(const struct RenderClipper* clipper);
  Status restore();
  bool isLost() const;
  long release();
  long useCount() const;

 private:
  friend struct SurfaceAccess;
  std::shared_ptr<SurfaceImpl> impl_;
};

struct RenderClipper {
  Status setWindow(RenderWindow* window);
  long release();
  std::shared_ptr<ClipperImpl> impl;
};

class RenderLight {
 public:
  RenderLight() = default;
  explicit operator bool() const { return impl_ != nullptr; }
  Status setLight(const Light2& light);
  Status getLight(Light2& light) const;
  long release();

 private:
  friend struct LightAccess;
  std::shared_ptr<LightImpl> impl_;
};

class RenderDevice;

class RenderMaterial {
 public:
  RenderMaterial() = default;
  explicit operator bool() const { return impl_ != nullptr; }
  Status setMaterial(const Material& material);
  // The handle under which device knows this material (non-zero).
  Status getHandle(RenderDevice& device, std::uint32_t& handle);
  long release();

 private:
  friend struct MaterialAccess;
  std::shared_ptr<MaterialImpl> impl_;
};

class RenderViewport {
 public:
  RenderViewport() = default;
  explicit operator bool() const { return impl_ != nullptr; }
  Status setViewport2(const Viewport2& viewport);
  Status getViewport2(Viewport2& viewport) const;
  Status addLight(const RenderLight& light);
  Status deleteLight(const RenderLight& light);
  // Clears rects (render-target pixels) of the target and/or z-buffer.
  Status clear2(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                std::uint32_t stencil);
  long release();

 private:
  friend struct ViewportAccess;
  std::shared_ptr<ViewportImpl> impl_;
};

class RenderDevice {
 public:
  RenderDevice() = default;
  explicit operator bool() const { return impl_ != nullptr; }

  Status getCaps(DeviceDescription& hardware, DeviceDescription& emulation) const;
  Status addViewport(const RenderViewport& viewport);
  Status setCurrentViewport(const RenderViewport& viewport);
  Status setTransform(TransformState state, const RenderMatrix& matrix);
  Status getTransform(TransformState state, RenderMatrix& matrix) const;
  Status setRenderState(RenderState state, std::uint32_t value);
  // Material takes a material handle; Ambient a colour 0xAARRGGBB.
  Status setLightState(LightState state, std::uint32_t value);
  Status getLightState(LightState state, std::uint32_t& value) const;
  Status setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value);
  // A texture surface, or an empty handle for none (which samples white).
  Status setTexture(std::uint32_t stage, const RenderSurface& texture);
  Status beginScene();
  Status endScene();
  // Draws indexed primitives from vertices in the layout of vertexFormat
  // (position, then normal, reserved word, diffuse, specular, texture
  // pairs as its bits say). Indices must lie below vertexCount.
  Status drawIndexedPrimitive(PrimitiveType type, std::uint32_t vertexFormat, const void* vertices,
                              std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                              std::uint32_t flags);
  Status enumTextureFormats(std::vector<PixelFormat>& formats) const;
  long release();
  long useCount() const;

 private:
  friend struct DeviceAccess;
  std::shared_ptr<DeviceImpl> impl_;
};

// The display driver's object (drawing, surfaces) together with its 3D
// interface (devices, materials, lights, viewports).
class RenderSystem {
 public:
  RenderSystem() = default;
  explicit operator bool() const { return core_ != nullptr; }

  // driver: null for the primary display driver, else a driver's id as
  // enumerated (platform/graphics_drivers.h).
  static Status create(const Guid* driver, RenderSystem& out);
  // A second reference for the 3D interface.
  Status queryDirect3D(RenderSystem& out) const;

  Status setCooperativeLevel(RenderWindow* window, std::uint32_t flags);
  Status getDisplayMode(SurfaceDesc& desc) const;
  Status setDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                        std::uint32_t refreshRate, std::uint32_t flags);
  Status restoreDisplayMode();
  Status getCaps(DriverCaps& hardware, DriverCaps& emulation) const;
  Status createSurface(const SurfaceDesc& desc, RenderSurface& out);
  Status createClipper(RenderClipper& out);
  Status flipToGDISurface();
  Status testCooperativeLevel() const;

  // 3D interface.
  Status findDevice(const Guid& device, DeviceDescription& hardware, DeviceDescription& emulation);
  Status enumZBufferFormats(const Guid& device, std::vector<PixelFormat>& formats) const;
  Status createDevice(const Guid& device, const RenderSurface& target, RenderDevice& out);
  Status createViewport(RenderViewport& out);
  Status createMaterial(RenderMaterial& out);
  Status createLight(RenderLight& out);

  // GL_RENDERER of the context made for this system; empty before one exists.
  std::string rendererName() const;

  long release();
  long useCount() const;

 private:
  std::shared_ptr<RenderCore> core_;
};

}  // namespace wavenel
