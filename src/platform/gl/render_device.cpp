#include <algorithm>

#include "platform/gl/render_core.h"

namespace wavenel {
namespace {

bool validStage(std::uint32_t stage) { return stage < 2; }

}  // namespace

std::uint32_t DeviceImpl::state(RenderState s) const {
  if (auto it = renderStates.find(std::uint32_t(s)); it != renderStates.end()) return it->second;
  switch (s) {
    case RenderState::ZEnable:
      return target && target->zBuffer ? 1 : 0;
    case RenderState::ZWriteEnable:
      return 1;
    case RenderState::FillMode:
      return 3;
    case RenderState::ShadeMode:
      return D3DSHADE_GOURAUD;
    case RenderState::CullMode:
      return D3DCULL_CCW;
    case RenderState::ZFunc:
      return D3DCMP_LESSEQUAL;
    case RenderState::AlphaFunc:
      return D3DCMP_ALWAYS;
    case RenderState::SrcBlend:
      return D3DBLEND_ONE;
    case RenderState::DestBlend:
      return D3DBLEND_ZERO;
    default:
      return 0;
  }
}

Status RenderDevice::getCaps(DeviceDescription& hardware, DeviceDescription& emulation) const {
  if (!impl_) return DDERR_INVALIDPARAMS;
  hardware = impl_->hardware;
  emulation = impl_->emulation;
  return S_OK;
}

Status RenderDevice::addViewport(const RenderViewport& viewport) {
  const std::shared_ptr<ViewportImpl>& v = ViewportAccess::impl(viewport);
  if (!impl_ || !v || v->core != impl_->core) return DDERR_INVALIDPARAMS;
  if (std::find(impl_->viewports.begin(), impl_->viewports.end(), v) == impl_->viewports.end())
    impl_->viewports.push_back(v);
  v->device = impl_;
  return S_OK;
}

Status RenderDevice::setCurrentViewport(const RenderViewport& viewport) {
  const std::shared_ptr<ViewportImpl>& v = ViewportAccess::impl(viewport);
  if (!impl_ || !v) return DDERR_INVALIDPARAMS;
  if (std::find(impl_->viewports.begin(), impl_->viewports.end(), v) == impl_->viewports.end())
    return DDERR_INVALIDPARAMS;
  impl_->currentViewport = v;
  return S_OK;
}

Status RenderDevice::setTransform(TransformState state, const RenderMatrix& matrix) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  switch (state) {
    case TransformState::World:
      impl_->world = matrix;
      return S_OK;
    case TransformState::View:
      impl_->view = matrix;
      return S_OK;
    case TransformState::Projection:
      impl_->projection = matrix;
      return S_OK;
  }
  return DDERR_INVALIDPARAMS;
}

Status RenderDevice::getTransform(TransformState state, RenderMatrix& matrix) const {
  if (!impl_) return DDERR_INVALIDPARAMS;
  switch (state) {
    case TransformState::World:
      matrix = impl_->world;
      return S_OK;
    case TransformState::View:
      matrix = impl_->view;
      return S_OK;
    case TransformState::Projection:
      matrix = impl_->projection;
      return S_OK;
  }
  return DDERR_INVALIDPARAMS;
}

Status RenderDevice::setRenderState(RenderState state, std::uint32_t value) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  impl_->renderStates[std::uint32_t(state)] = value;
  return S_OK;
}

Status RenderDevice::setLightState(LightState state, std::uint32_t value) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  if (state == LightState::Ambient) {
    impl_->ambient = value;
    return S_OK;
  }
  if (state != LightState::Material) return DDERR_INVALIDPARAMS;
  if (value != 0) {
    auto it = impl_->core->materials.find(value);
    if (it == impl_->core->materials.end() || it->second.expired()) return DDERR_INVALIDPARAMS;
  }
  impl_->materialHandle = value;
  return S_OK;
}

Status RenderDevice::getLightState(LightState state, std::uint32_t& value) const {
  if (!impl_) return DDERR_INVALIDPARAMS;
  value = state == LightState::Ambient ? impl_->ambient : impl_->materialHandle;
  return S_OK;
}

Status RenderDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) {
  if (!impl_ || !validStage(stage)) return DDERR_INVALIDPARAMS;
  StageState& s = impl_->stages[stage];
  switch (state) {
    case TextureStageState::ColorOp:
      s.colorOp = value;
      break;
    case TextureStageState::ColorArg1:
      s.colorArg1 = value;
      break;
    case TextureStageState::ColorArg2:
      s.colorArg2 = value;
      break;
    case TextureStageState::AlphaOp:
      s.alphaOp = value;
      break;
    case TextureStageState::AlphaArg1:
      s.alphaArg1 = value;
      break;
    case TextureStageState::AlphaArg2:
      s.alphaArg2 = value;
      break;
    case TextureStageState::TexCoordIndex:
      s.texCoordIndex = value;
      break;
    case TextureStageState::Address:
      s.addressU = s.addressV = value;
      break;
    case TextureStageState::AddressU:
      s.addressU = value;
      break;
    case TextureStageState::AddressV:
      s.addressV = value;
      break;
    case TextureStageState::MagFilter:
      s.magFilter = value;
      break;
    case TextureStageState::MinFilter:
      s.minFilter = value;
      break;
    case TextureStageState::MipFilter:
      s.mipFilter = value;
      break;
    default:
      return DDERR_INVALIDPARAMS;
  }
  if (state >= TextureStageState::Address) s.samplerDirty = true;
  return S_OK;
}

Status RenderDevice::setTexture(std::uint32_t stage, const RenderSurface& texture) {
  if (!impl_ || !validStage(stage)) return DDERR_INVALIDPARAMS;
  const std::shared_ptr<SurfaceImpl>& t = SurfaceAccess::impl(texture);
  if (t && (t->kind != SurfaceKind::Texture || t->core != impl_->core)) return DDERR_INVALIDPARAMS;
  impl_->stages[stage].texture = t;
  return S_OK;
}

Status RenderDevice::beginScene() {
  if (!impl_ || impl_->inScene) return DDERR_GENERIC;
  if (!impl_->core->windowCurrent()) return DDERR_SURFACELOST;
  impl_->inScene = true;
  return S_OK;
}

Status RenderDevice::endScene() {
  if (!impl_ || !impl_->inScene) return D3DERR_NOTINSCENE;
  impl_->inScene = false;
  return S_OK;
}

Status RenderDevice::drawIndexedPrimitive(PrimitiveType type, std::uint32_t vertexFormat, const void* vertices,
                                          std::uint32_t vertexCount, const std::uint16_t* indices,
                                          std::uint32_t indexCount, std::uint32_t flags) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  return gl_pipeline::draw(*impl_, type, vertexFormat, vertices, vertexCount, indices, indexCount, flags);
}

Status RenderDevice::enumTextureFormats(std::vector<PixelFormat>& formats) const {
  if (!impl_) return DDERR_INVALIDPARAMS;
  formats = textureFormatList(impl_->core->renderer.s3tc);
  return S_OK;
}

long RenderDevice::release() {
  if (!impl_) return 0;
  const long left = impl_.use_count() - 1;
  impl_.reset();
  return left;
}

long RenderDevice::useCount() const { return impl_ ? impl_.use_count() : 0; }

// ---- viewport

Status RenderViewport::setViewport2(const Viewport2& viewport) {
  if (!impl_ || viewport.width == 0 || viewport.height == 0) return DDERR_INVALIDPARAMS;
  if (auto device = impl_->device.lock(); device && device->target) {
    const SurfaceDesc& t = device->target->desc;
    if (viewport.x + viewport.width > t.width || viewport.y + viewport.height > t.height) return DDERR_INVALIDPARAMS;
  }
  impl_->viewport = viewport;
  impl_->viewportSet = true;
  return S_OK;
}

Status RenderViewport::getViewport2(Viewport2& viewport) const {
  if (!impl_) return DDERR_INVALIDPARAMS;
  viewport = impl_->viewport;
  return S_OK;
}

Status RenderViewport::addLight(const RenderLight& light) {
  const std::shared_ptr<LightImpl>& l = LightAccess::impl(light);
  if (!impl_ || !l || l->core != impl_->core) return DDERR_INVALIDPARAMS;
  if (std::find(impl_->lights.begin(), impl_->lights.end(), l) == impl_->lights.end()) impl_->lights.push_back(l);
  return S_OK;
}

Status RenderViewport::deleteLight(const RenderLight& light) {
  const std::shared_ptr<LightImpl>& l = LightAccess::impl(light);
  if (!impl_) return DDERR_INVALIDPARAMS;
  auto it = std::find(impl_->lights.begin(), impl_->lights.end(), l);
  if (it == impl_->lights.end()) return DDERR_INVALIDPARAMS;
  impl_->lights.erase(it);
  return S_OK;
}

Status RenderViewport::clear2(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                              std::uint32_t) {
  if (!impl_ || (count > 0 && !rects)) return DDERR_INVALIDPARAMS;
  const std::shared_ptr<DeviceImpl> device = impl_->device.lock();
  if (!device || !impl_->viewportSet) return DDERR_INVALIDPARAMS;
  return gl_pipeline::clear(*device, impl_->viewport, count, rects, flags, color, z);
}

long RenderViewport::release() {
  if (!impl_) return 0;
  const long left = impl_.use_count() - 1;
  impl_.reset();
  return left;
}

}  // namespace wavenel
