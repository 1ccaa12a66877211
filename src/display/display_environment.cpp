#include "display/display_environment.h"

#include <cstring>

namespace wavenel {
namespace {

bool modeDiffers(const SurfaceDesc& current, const DisplayModeInfo& mode) {
  return current.width != mode.width || current.height != mode.height ||
         current.pixelFormat.bitCount != mode.bitsPerPixel;
}

// The first 16-bit plain z format wins, else the last plain one offered.
bool chooseZFormat(const std::vector<PixelFormat>& formats, PixelFormat& chosen) {
  bool found = false;
  for (const PixelFormat& f : formats) {
    if (f.flags != DDPF_ZBUFFER) continue;
    chosen = f;
    found = true;
    if (f.bitCount == 16) break;
  }
  return found;
}

}  // namespace

DisplayEnvironment::~DisplayEnvironment() { releaseEnvironment(); }

void DisplayEnvironment::saveWindowPlacement() {
  if (window_ && window_->valid()) {
    savedStyle_ = window_->style();
    savedRect_ = window_->windowRect();
  }
}

Status DisplayEnvironment::createEnvironment(RenderWindow* window, const Guid* driver, DeviceRecord* device,
                                             const DisplayModeInfo* mode, std::uint32_t options) {
  if (!window) return kEnvNoWindow;
  if (!device) return kEnvNoDeviceRecord;
  const bool full = options & kOptionFullScreen;
  if (full && !mode) return kEnvNoMode;
  window_ = window;
  fullScreen_ = full;
  hooks_->resetClearCounter();
  Status status = createDisplaySystem(driver, *device);
  if (status >= 0) status = findDeviceAndZFormat(*device);
  if (status >= 0) status = full ? createFullScreenSurfaces(*mode, options) : createWindowedSurfaces(options);
  if (status >= 0 && (options & kOptionZBuffer)) createZBuffer();
  if (status >= 0 && (options & kOptionDevice)) status = createDeviceAndViewport(*device);
  if (status < 0) releaseEnvironment();
  return status;
}

Status DisplayEnvironment::createDisplaySystem(const Guid* driver, const DeviceRecord&) {
  if (RenderSystem::create(driver, directDraw_) < 0) return kEnvNoDisplaySystem;
  const std::uint32_t level =
      fullScreen_ ? DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP : DDSCL_NORMAL | DDSCL_FPUSETUP;
  if (directDraw_.setCooperativeLevel(window_, level) < 0) return kEnvCooperativeLevel;
  return S_OK;
}

Status DisplayEnvironment::findDeviceAndZFormat(DeviceRecord& device) {
  if (directDraw_.queryDirect3D(direct3D_) < 0) return kEnvNo3D;
  DeviceDescription hardware, emulation;
  if (direct3D_.findDevice(device.guid, hardware, emulation) < 0) return kEnvNo3D;
  const bool isHardware = hardware.flags != 0;
  device.description = isHardware ? hardware : emulation;
  zBufferMemory_ = isHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
  twoTextureStages_ =
      device.description.maxSimultaneousTextures > 1 && (device.description.textureOpCaps & D3DTEXOPCAPS_MODULATE) != 0;
  std::vector<PixelFormat> formats;
  if (direct3D_.enumZBufferFormats(device.guid, formats) < 0 || !chooseZFormat(formats, zBufferFormat_))
    return kEnvNoZBuffer;
  return S_OK;
}

Status DisplayEnvironment::createFullScreenSurfaces(const DisplayModeInfo& mode, std::uint32_t options) {
  renderRect_ = screenRect_ = Rect{0, 0, std::int32_t(mode.width), std::int32_t(mode.height)};
  renderWidth_ = mode.width;
  renderHeight_ = mode.height;
  SurfaceDesc current;
  directDraw_.getDisplayMode(current);
  if (modeDiffers(current, mode) && directDraw_.setDisplayMode(mode.width, mode.height, mode.bitsPerPixel, 0, 0) < 0)
    return kEnvBadMode;
  const bool withDevice = options & kOptionDevice;
  SurfaceDesc desc =
      makeSurfaceDesc(DDSD_CAPS | (withDevice ? DDSD_BACKBUFFERCOUNT : 0),
                      withDevice ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE | DDSCAPS_FLIP | DDSCAPS_COMPLEX
                                 : DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE);
  desc.backBufferCount = withDevice ? 1 : 0;
  if (Status s = directDraw_.createSurface(desc, primary_); s < 0)
    return s == DDERR_OUTOFVIDEOMEMORY ? s : kEnvNoPrimary;
  if (!withDevice) {
    renderTarget_ = primary_;
    return S_OK;
  }
  if (primary_.getAttachedSurface(SurfaceCaps{DDSCAPS_BACKBUFFER}, backBuffer_) < 0) return kEnvNoBackBuffer;
  renderTarget_ = backBuffer_;
  return S_OK;
}

Status DisplayEnvironment::createWindowedSurfaces(std::uint32_t options) {
  renderRect_ = window_->clientRect();
  screenRect_ = window_->clientScreenRect();
  renderWidth_ = std::uint32_t(renderRect_.width());
  renderHeight_ = std::uint32_t(renderRect_.height());
  const bool withDevice = options & kOptionDevice;
  SurfaceDesc desc = makeSurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | (withDevice ? 0 : DDSCAPS_3DDEVICE));
  if (Status s = directDraw_.createSurface(desc, primary_); s < 0)
    return s == DDERR_OUTOFVIDEOMEMORY ? s : kEnvNoPrimary;
  RenderClipper clipper;
  if (directDraw_.createClipper(clipper) < 0) return kEnvNoClipper;
  clipper.setWindow(window_);
  primary_.setClipper(&clipper);
  clipper.release();
  if (!withDevice) {
    renderTarget_ = primary_;
    return S_OK;
  }
  SurfaceDesc back = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
  back.width = renderWidth_;
  back.height = renderHeight_;
  if (Status s = directDraw_.createSurface(back, backBuffer_); s < 0)
    return s == DDERR_OUTOFVIDEOMEMORY ? s : kEnvNoBackBuffer;
  renderTarget_ = backBuffer_;
  return S_OK;
}

void DisplayEnvironment::createZBuffer() {
  zBufferWanted_ = true;
  SurfaceDesc desc =
      makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, zBufferMemory_ | DDSCAPS_ZBUFFER);
  desc.width = renderWidth_;
  desc.height = renderHeight_;
  desc.pixelFormat = zBufferFormat_;
  if (directDraw_.createSurface(desc, zBuffer_) < 0 || renderTarget_.addAttachedSurface(zBuffer_) < 0) {
    // Dropped silently for the rest of the run.
    zBuffer_.release();
    zBufferWanted_ = false;
  }
}

Status DisplayEnvironment::createDeviceAndViewport(const DeviceRecord& device) {
  SurfaceDesc mode;
  directDraw_.getDisplayMode(mode);
  if (mode.pixelFormat.bitCount <= 8) return kEnvNeeds16Bit;
  if (direct3D_.createDevice(device.guid, renderTarget_, device_) < 0) return kEnvNoDevice;
  if (direct3D_.createViewport(viewport_) < 0 || device_.addViewport(viewport_) < 0) return kEnvNoViewport;
  Viewport2 vp;
  vp.width = renderWidth_;
  vp.height = renderHeight_;
  if (viewport_.setViewport2(vp) < 0 || device_.setCurrentViewport(viewport_) < 0) return kEnvNoViewport;
  return S_OK;
}

Status DisplayEnvironment::releaseEnvironment() {
  if (directDraw_) directDraw_.setCooperativeLevel(window_, DDSCL_NORMAL);
  viewport_.release();
  const long deviceLeft = device_.release();
  zBuffer_.release();
  renderTarget_.release();
  if (primary_) primary_.setClipper(nullptr);
  backBuffer_.release();
  primary_.release();
  direct3D_.release();
  const long systemLeft = directDraw_.release();
  return deviceLeft != 0 || systemLeft != 0 ? kEnvReferencesLeft : S_OK;
}

Status DisplayEnvironment::presentFrame() {
  if (!primary_) return kEnvNoPrimaryToPresent;
  if (fullScreen_) return primary_.flip(DDFLIP_WAIT);
  return primary_.blt(&screenRect_, backBuffer_, nullptr, DDBLT_WAIT);
}

void DisplayEnvironment::flipToDesktop() {
  // The window's frame needs no redraw here: SDL repaints its own frame.
  if (fullScreen_ && directDraw_) directDraw_.flipToGDISurface();
}

void DisplayEnvironment::setWindowOrigin(std::int32_t x, std::int32_t y) {
  if (fullScreen_) return;
  screenRect_ = Rect{x, y, x + std::int32_t(renderWidth_), y + std::int32_t(renderHeight_)};
}

Status DisplayEnvironment::testCooperativeLevel() { return directDraw_ ? directDraw_.testCooperativeLevel() : S_OK; }

void DisplayEnvironment::setViewTransform(const std::array<float, 16>& view) {
  if (!device_) return;
  RenderMatrix matrix;
  std::memcpy(matrix.m, view.data(), sizeof matrix.m);
  device_.setTransform(TransformState::View, matrix);
}

RenderSize DisplayEnvironment::renderSize() const {
  return RenderSize{std::int32_t(renderWidth_), std::int32_t(renderHeight_),
                    std::int32_t(targetDesc_.pixelFormat.bitCount)};
}

std::string DisplayEnvironment::deviceName() const {
  DeviceRecord* device = nullptr;
  getSelection(nullptr, &device);
  return device ? device->name : std::string();
}

}  // namespace wavenel
