#include <cmath>

#include "platform/gl/render_core.h"
#include "platform/render_window.h"

namespace wavenel {
namespace {

RenderFaultHook& faultHook() {
  static RenderFaultHook hook;
  return hook;
}

}  // namespace

void setRenderFaultHook(RenderFaultHook hook) { faultHook() = std::move(hook); }

Status runFaultHook(const RenderStepInfo& info) { return faultHook() ? faultHook()(info) : 0; }

// ---- RenderCore

RenderCore::~RenderCore() {
  if (!context) return;
  if (makeCurrent()) gl_pipeline::destroy(pipeline);
  context.reset();
}

// Other GL code (the benchmark's baseline) may have made its own context
// current: the context makes itself current again when it is not.
bool RenderCore::makeCurrent() { return context && context->makeCurrent(); }

DisplayModeInfo RenderCore::currentMode() const {
  if (setMode) return *setMode;
  return gl_window::currentMode(displayIndex);
}

void RenderCore::applyCooperativeLevel() {
  if (!window || !window->valid()) return;
  gl_window::applyFullScreen(*window, displayIndex, (cooperativeFlags & DDSCL_FULLSCREEN) != 0, setMode);
}

Status RenderCore::ensureContext() {
  if (context) return makeCurrent() ? S_OK : DDERR_SURFACELOST;
  if (!window || !window->valid()) return DDERR_NOCOOPERATIVELEVELSET;
  if (!window->useRenderer(wantedRenderer)) return DDERR_GENERIC;
  applyCooperativeLevel();
  context = gl_window::createContext(*window);
  if (!context) return DDERR_GENERIC;
  renderer.kind = wantedRenderer;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer.renderer = name ? name : "";
  // A renderer listed without a probe of its own is checked here.
  if (!rendererHonoured(wantedRenderer, renderer.renderer)) {
    context.reset();
    return DDERR_GENERIC;
  }
  renderer.s3tc = hasGlExtension("GL_EXT_texture_compression_s3tc");
  if (!gl_pipeline::create(pipeline)) return DDERR_GENERIC;
  return S_OK;
}

// ---- RenderSystem

Status RenderSystem::create(const Guid* driver, RenderSystem& out) {
  out = RenderSystem{};
  if (Status s = runFaultHook({RenderStep::CreateSystem}); s < 0) return s;
  const int display = displayIndexOf(driver);
  if (display < 0) return DDERR_INVALIDPARAMS;
  auto core = std::make_shared<RenderCore>();
  core->displayIndex = display;
  if (driver) core->driver = *driver;
  out.core_ = std::move(core);
  return S_OK;
}

Status RenderSystem::queryDirect3D(RenderSystem& out) const {
  if (!core_) return DDERR_INVALIDPARAMS;
  if (Status s = runFaultHook({RenderStep::QueryDirect3D}); s < 0) return s;
  out.core_ = core_;
  return S_OK;
}

Status RenderSystem::setCooperativeLevel(RenderWindow* window, std::uint32_t flags) {
  if (!core_) return DDERR_INVALIDPARAMS;
  if (Status s = runFaultHook({RenderStep::SetCooperativeLevel}); s < 0) return s;
  if (!window || !window->valid()) return DDERR_INVALIDPARAMS;
  if ((flags & DDSCL_FULLSCREEN) && !(flags & DDSCL_EXCLUSIVE)) return DDERR_INVALIDPARAMS;
  core_->window = window;
  core_->cooperativeFlags = flags;
  if (!(flags & DDSCL_FULLSCREEN)) core_->setMode.reset();  // back to the desktop mode
  core_->applyCooperativeLevel();
  return S_OK;
}

Status RenderSystem::getDisplayMode(SurfaceDesc& desc) const {
  if (!core_) return DDERR_INVALIDPARAMS;
  const DisplayModeInfo mode = core_->currentMode();
  desc = makeSurfaceDesc(DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_PITCH | DDSD_REFRESHRATE, 0);
  desc.width = mode.width;
  desc.height = mode.height;
  desc.refreshRate = mode.refreshRate;
  desc.pixelFormat = formatOf(mode.bitsPerPixel == 16 ? FormatKind::R5G6B5 : FormatKind::X8R8G8B8);
  desc.pixelFormat.bitCount = mode.bitsPerPixel;
  desc.pitch = std::int32_t(mode.width * ((mode.bitsPerPixel + 7) / 8));
  if (const Status bits = runFaultHook({RenderStep::GetDisplayMode}); bits > 0)
    desc.pixelFormat.bitCount = std::uint32_t(bits);
  return S_OK;
}

Status RenderSystem::setDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                    std::uint32_t refreshRate, std::uint32_t) {
  if (!core_) return DDERR_INVALIDPARAMS;
  const DisplayModeInfo wanted{width, height, bits, refreshRate};
  RenderStepInfo info{RenderStep::SetDisplayMode};
  info.width = width, info.height = height, info.bitsPerPixel = bits;
  const Status hook = runFaultHook(info);
  if (hook < 0) return hook;
  if (!(core_->cooperativeFlags & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
  if (hook == 0 && !gl_window::offersMode(core_->displayIndex, wanted)) return DDERR_INVALIDMODE;
  core_->setMode = wanted;
  if (hook == 0) core_->applyCooperativeLevel();
  return S_OK;
}

Status RenderSystem::restoreDisplayMode() {
  if (!core_) return DDERR_INVALIDPARAMS;
  core_->setMode.reset();
  core_->applyCooperativeLevel();
  return S_OK;
}

Status RenderSystem::getCaps(DriverCaps& hardware, DriverCaps& emulation) const {
  if (!core_) return DDERR_INVALIDPARAMS;
  hardware = DriverCaps{0, DDCAPS2_CANRENDERWINDOWED};
  emulation = hardware;
  return S_OK;
}

Status RenderSystem::createClipper(RenderClipper& out) {
  if (!core_) return DDERR_INVALIDPARAMS;
  out.impl = std::make_shared<ClipperImpl>();
  out.impl->core = core_;
  return S_OK;
}

Status RenderSystem::flipToGDISurface() {
  // The desktop is not hidden behind an exclusive GL surface: nothing to show.
  return core_ ? S_OK : DDERR_INVALIDPARAMS;
}

Status RenderSystem::testCooperativeLevel() const {
  if (!core_) return DDERR_INVALIDPARAMS;
  if (core_->context && !core_->windowCurrent()) return DDERR_WRONGMODE;
  return S_OK;
}

Status RenderSystem::findDevice(const Guid& device, DeviceDescription& hardware, DeviceDescription& emulation) {
  if (!core_) return DDERR_INVALIDPARAMS;
  const std::optional<GraphicsDeviceInfo> info = findGraphicsDevice(device);
  if (!info) return DDERR_NOTFOUND;
  hardware = info->hardware;
  emulation = info->emulation;
  if (!core_->context) core_->wantedRenderer = info->renderer;
  return S_OK;
}

Status RenderSystem::enumZBufferFormats(const Guid& device, std::vector<PixelFormat>& formats) const {
  if (!core_) return DDERR_INVALIDPARAMS;
  if (!findGraphicsDevice(device)) return DDERR_NOTFOUND;
  formats = zBufferFormatList();
  return S_OK;
}

Status RenderSystem::createDevice(const Guid& device, const RenderSurface& target, RenderDevice& out) {
  out = RenderDevice{};
  if (!core_) return DDERR_INVALIDPARAMS;
  RenderStepInfo step{RenderStep::CreateDevice};
  step.device = device;
  if (Status s = runFaultHook(step); s < 0) return s;
  const std::optional<GraphicsDeviceInfo> info = findGraphicsDevice(device);
  const std::shared_ptr<SurfaceImpl>& surface = SurfaceAccess::impl(target);
  if (!info || !surface || surface->kind != SurfaceKind::RenderTarget) return DDERR_INVALIDPARAMS;
  if (Status s = core_->ensureContext(); s < 0) return s;
  // The context was made for one renderer; a device of another cannot use it.
  if (core_->renderer.kind != info->renderer) return DDERR_UNSUPPORTED;
  auto impl = std::make_shared<DeviceImpl>();
  impl->core = core_;
  impl->guid = device;
  impl->hardware = info->hardware;
  impl->emulation = info->emulation;
  impl->target = surface;
  out = DeviceAccess::wrap(std::move(impl));
  return S_OK;
}

Status RenderSystem::createViewport(RenderViewport& out) {
  out = RenderViewport{};
  if (!core_) return DDERR_INVALIDPARAMS;
  if (Status s = runFaultHook({RenderStep::CreateViewport}); s < 0) return s;
  auto impl = std::make_shared<ViewportImpl>();
  impl->core = core_;
  out = ViewportAccess::wrap(std::move(impl));
  return S_OK;
}

Status RenderSystem::createMaterial(RenderMaterial& out) {
  if (!core_) return DDERR_INVALIDPARAMS;
  auto impl = std::make_shared<MaterialImpl>();
  impl->core = core_;
  out = MaterialAccess::wrap(std::move(impl));
  return S_OK;
}

Status RenderSystem::createLight(RenderLight& out) {
  if (!core_) return DDERR_INVALIDPARAMS;
  auto impl = std::make_shared<LightImpl>();
  impl->core = core_;
  out = LightAccess::wrap(std::move(impl));
  return S_OK;
}

std::string RenderSystem::rendererName() const { return core_ && core_->context ? core_->renderer.renderer : ""; }

long RenderSystem::release() {
  if (!core_) return 0;
  const long left = core_.use_count() - 1;
  core_.reset();
  return left;
}

long RenderSystem::useCount() const { return core_ ? core_.use_count() : 0; }

// ---- clipper, light, material

Status RenderClipper::setWindow(RenderWindow* window) {
  if (!impl) return DDERR_INVALIDPARAMS;
  impl->window = window;
  return S_OK;
}

long RenderClipper::release() {
  if (!impl) return 0;
  const long left = impl.use_count() - 1;
  impl.reset();
  return left;
}

Status RenderLight::setLight(const Light2& light) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  if (light.type < D3DLIGHT_POINT || light.type > D3DLIGHT_PARALLELPOINT) return DDERR_INVALIDPARAMS;
  impl_->light = light;
  return S_OK;
}

Status RenderLight::getLight(Light2& light) const {
  if (!impl_) return DDERR_INVALIDPARAMS;
  light = impl_->light;
  return S_OK;
}

long RenderLight::release() {
  if (!impl_) return 0;
  const long left = impl_.use_count() - 1;
  impl_.reset();
  return left;
}

Status RenderMaterial::setMaterial(const Material& material) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  impl_->material = material;
  return S_OK;
}

Status RenderMaterial::getHandle(RenderDevice& device, std::uint32_t& handle) {
  const std::shared_ptr<DeviceImpl>& d = DeviceAccess::impl(device);
  if (!impl_ || !d || d->core != impl_->core) return DDERR_INVALIDPARAMS;
  if (impl_->handle == 0) {
    impl_->handle = impl_->core->nextMaterialHandle++;
    impl_->core->materials[impl_->handle] = impl_;
  }
  handle = impl_->handle;
  return S_OK;
}

long RenderMaterial::release() {
  if (!impl_) return 0;
  const long left = impl_.use_count() - 1;
  impl_.reset();
  return left;
}

}  // namespace wavenel
