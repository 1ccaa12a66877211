#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/gl/render_core.h"
#include "platform/render_window.h"

namespace wavenel {
namespace {

constexpr std::uint32_t kMaxSurfaceSide = 16384;  // pixels

PixelFormat displayFormat(const RenderCore& core) {
  return formatOf(core.currentMode().bitsPerPixel == 16 ? FormatKind::R5G6B5 : FormatKind::X8R8G8B8);
}

std::shared_ptr<SurfaceImpl> newSurface(const std::shared_ptr<RenderCore>& core, SurfaceKind kind, std::uint32_t width,
                                        std::uint32_t height, const PixelFormat& format, SurfaceCaps caps) {
  auto s = std::make_shared<SurfaceImpl>();
  s->core = core;
  s->kind = kind;
  s->format = classifyFormat(format);
  s->desc = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, caps.caps);
  s->desc.caps.caps2 = caps.caps2;
  s->desc.width = width;
  s->desc.height = height;
  s->desc.pixelFormat = format;
  s->pitch = formatPitch(s->format, width);
  if (isCompressed(s->format)) {
    s->desc.flags |= DDSD_LINEARSIZE;
    s->desc.pitch = std::int32_t(formatLevelSize(s->format, width, height));
  } else {
    s->desc.flags |= DDSD_PITCH;
    s->desc.pitch = std::int32_t(s->pitch);
  }
  return s;
}

GLenum depthAttachment(const SurfaceImpl& z) {
  return (z.desc.pixelFormat.flags & DDPF_STENCILBUFFER) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// A z-buffer's own storage, made only once a framebuffer object needs it:
// a target on the window uses the window's depth buffer instead.
GLuint depthStorage(SurfaceImpl& z) {
  if (z.depthBuffer) return z.depthBuffer;
  glGenRenderbuffers(1, &z.depthBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, z.depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, z.depthFormat, GLsizei(z.desc.width), GLsizei(z.desc.height));
  return z.depthBuffer;
}

// The target's own framebuffer object: a colour texture and the attached
// z-buffer's depth.
Status makeTargetFramebuffer(SurfaceImpl& s) {
  glGenFramebuffers(1, &s.framebuffer);
  glGenTextures(1, &s.colorTexture);
  glBindTexture(GL_TEXTURE_2D, s.colorTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(s.desc.width), GLsizei(s.desc.height), 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  s.core->pipeline.cache.textures = {~0u, ~0u};
  gl_pipeline::bindFramebuffer(*s.core, s.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.colorTexture, 0);
  if (s.zBuffer) glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment(*s.zBuffer), GL_RENDERBUFFER, depthStorage(*s.zBuffer));
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return DDERR_OUTOFVIDEOMEMORY;
  return S_OK;
}

bool windowTakes(SurfaceImpl& s);

// A target the size of the window's drawable starts out on the window,
// where its first present would move it: that present then copies nothing
// (on a software rasterizer the copy's program alone takes tens of
// milliseconds to build, all before the first picture shows).
bool startOnWindow(SurfaceImpl& s) {
  RenderCore& core = *s.core;
  if (core.windowTarget || !core.windowCurrent()) return false;
  const PixelSize drawable = core.context->drawableSize();
  if (std::uint32_t(drawable.width) != s.desc.width || std::uint32_t(drawable.height) != s.desc.height ||
      !windowTakes(s))
    return false;
  s.onWindow = true;
  core.windowTarget = &s;
  core.pipeline.cache.framebuffer = ~0u;
  return true;
}

Status makeRenderTarget(SurfaceImpl& s) {
  if (startOnWindow(s)) {
    gl_pipeline::bindFramebuffer(*s.core, 0);
  } else if (Status status = makeTargetFramebuffer(s); status < 0) {
    return status;
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return S_OK;
}

Status makeZBuffer(SurfaceImpl& s) {
  GLenum internal = GL_DEPTH_COMPONENT16;
  if (s.desc.pixelFormat.flags & DDPF_STENCILBUFFER) {
    internal = GL_DEPTH24_STENCIL8;
  } else if (s.format == FormatKind::Z24) {
    internal = GL_DEPTH_COMPONENT24;
  } else if (s.format == FormatKind::Z32) {
    internal = GL_DEPTH_COMPONENT32F;
  }
  s.depthFormat = internal;
  return S_OK;
}

Status createPrimary(const std::shared_ptr<RenderCore>& core, const SurfaceDesc& desc,
                     std::shared_ptr<SurfaceImpl>& out) {
  const bool fullScreen = core->cooperativeFlags & DDSCL_FULLSCREEN;
  const bool chain = (desc.flags & DDSD_BACKBUFFERCOUNT) && desc.backBufferCount > 0;
  if (chain && !(desc.caps.caps & DDSCAPS_FLIP)) return DDERR_INVALIDPARAMS;
  if (chain && !fullScreen) return DDERR_NOEXCLUSIVEMODE;
  if (Status s = core->ensureContext(); s < 0) return s;
  std::uint32_t width = 0, height = 0;
  if (fullScreen) {
    const DisplayModeInfo mode = core->currentMode();
    width = mode.width, height = mode.height;
  } else {
    const Rect client = core->window->clientRect();
    width = std::uint32_t(client.width()), height = std::uint32_t(client.height());
  }
  out = newSurface(core, SurfaceKind::Primary, width, height, displayFormat(*core),
                   SurfaceCaps{desc.caps.caps | DDSCAPS_VIDEOMEMORY, 0});
  if (!chain) return S_OK;
  auto back = newSurface(
      core, SurfaceKind::RenderTarget, width, height, formatOf(FormatKind::X8R8G8B8),
      SurfaceCaps{DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY | DDSCAPS_COMPLEX, 0});
  if (Status s = makeRenderTarget(*back); s < 0) return s;
  out->next = std::move(back);
  return S_OK;
}

Status createTexture(const std::shared_ptr<RenderCore>& core, const SurfaceDesc& desc, const PixelFormat& format,
                     std::shared_ptr<SurfaceImpl>& out) {
  std::uint32_t levels = 1;
  if ((desc.caps.caps & DDSCAPS_MIPMAP) && (desc.caps.caps & DDSCAPS_COMPLEX)) {
    std::uint32_t full = 1;
    for (std::uint32_t side = std::max(desc.width, desc.height); side > 1; side /= 2) ++full;
    levels = (desc.flags & DDSD_MIPMAPCOUNT) && desc.mipMapCount > 0 ? std::min(desc.mipMapCount, full) : full;
  }
  auto texture = std::make_shared<TextureObject>();
  texture->core = core;
  texture->levels = levels;
  std::shared_ptr<SurfaceImpl> previous;
  for (std::uint32_t level = levels; level-- > 0;) {
    const std::uint32_t w = std::max(1u, desc.width >> level), h = std::max(1u, desc.height >> level);
    // Its pixels come with the first lock or upload: a tile set made at
    // once then never holds every tile's copy at the same time.
    auto s = newSurface(core, SurfaceKind::Texture, w, h, format, desc.caps);
    s->texture = texture;
    s->level = level;
    s->next = std::move(previous);
    if (level == 0 && levels > 1) {
      s->desc.flags |= DDSD_MIPMAPCOUNT;
      s->desc.mipMapCount = levels;
    }
    previous = std::move(s);
  }
  out = std::move(previous);
  return S_OK;
}

Status createSurfaceImpl(const std::shared_ptr<RenderCore>& core, const SurfaceDesc& desc,
                         std::shared_ptr<SurfaceImpl>& out) {
  const std::uint32_t caps = desc.caps.caps;
  if (caps & DDSCAPS_PRIMARYSURFACE) return createPrimary(core, desc, out);
  if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width == 0 || desc.height == 0 ||
      desc.width > kMaxSurfaceSide || desc.height > kMaxSurfaceSide)
    return DDERR_INVALIDPARAMS;
  const PixelFormat format = (desc.flags & DDSD_PIXELFORMAT) ? desc.pixelFormat : displayFormat(*core);
  if (caps & DDSCAPS_ZBUFFER) {
    if (!(format.flags & DDPF_ZBUFFER)) return DDERR_INVALIDPARAMS;
    if (Status s = core->ensureContext(); s < 0) return s;
    out = newSurface(core, SurfaceKind::ZBuffer, desc.width, desc.height, format, desc.caps);
    return makeZBuffer(*out);
  }
  if (classifyFormat(format) == FormatKind::Unknown || (format.flags & DDPF_ZBUFFER)) return DDERR_INVALIDPARAMS;
  if (caps & DDSCAPS_TEXTURE) return createTexture(core, desc, format, out);
  if (caps & DDSCAPS_3DDEVICE) {
    if (Status s = core->ensureContext(); s < 0) return s;
    out = newSurface(core, SurfaceKind::RenderTarget, desc.width, desc.height, formatOf(FormatKind::X8R8G8B8),
                     SurfaceCaps{caps | DDSCAPS_VIDEOMEMORY, 0});
    return makeRenderTarget(*out);
  }
  out = newSurface(core, SurfaceKind::Memory, desc.width, desc.height, format, desc.caps);
  out->pixels.assign(formatLevelSize(out->format, desc.width, desc.height), 0);
  return S_OK;
}

bool wholeSurface(const Rect* rect, const SurfaceImpl& s) {
  return !rect || (rect->left == 0 && rect->top == 0 && std::uint32_t(rect->right) == s.desc.width &&
                   std::uint32_t(rect->bottom) == s.desc.height);
}

bool cpuBacked(const SurfaceImpl& s) { return s.kind == SurfaceKind::Memory || s.kind == SurfaceKind::Texture; }

// Render-target pixels top row first in X8R8G8B8 order.
void readTarget(SurfaceImpl& s) {
  const std::uint32_t w = s.desc.width, h = s.desc.height;
  std::vector<std::uint8_t> bottomUp(std::size_t(w) * h * 4);
  gl_pipeline::bindFramebuffer(*s.core, targetFramebuffer(s));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
  s.pixels.resize(bottomUp.size());
  for (std::uint32_t y = 0; y < h; ++y)
    std::memcpy(&s.pixels[std::size_t(y) * w * 4], &bottomUp[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4);
}

void writeTarget(SurfaceImpl& s) {
  const std::uint32_t w = s.desc.width, h = s.desc.height;
  std::vector<std::uint8_t> bottomUp(s.pixels.size());
  for (std::uint32_t y = 0; y < h; ++y)
    std::memcpy(&bottomUp[std::size_t(h - 1 - y) * w * 4], &s.pixels[std::size_t(y) * w * 4], std::size_t(w) * 4);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.colorTexture);
  s.core->pipeline.cache.textures[0] = ~0u;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  bottomUp.data());
}

// ---- render targets on the window
//
// A back buffer presented whole and unscaled is, from then on, drawn
// straight into the window's back buffer: the present is then a bare swap,
// without a copy of every pixel. That takes a window whose back buffer is
// the target's equal (8-bit colour channels, no multisampling, depth of the
// z-buffer's format) and survives the swap, as a back buffer blitted onto a
// window does, so that its pixels can still be read after the present.

// Later steps read glGetError for their own success.
void dropGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// A property of the window's buffers; 0 for a buffer it lacks.
GLint windowBufferValue(GLenum buffer, GLenum property) {
  GLint type = GL_NONE, value = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, buffer, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_NONE) return 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, buffer, property, &value);
  return value;
}

struct DepthBits {
  GLenum format;
  GLint depth, stencil;
};
constexpr DepthBits kWindowDepths[] = {
    {GL_DEPTH_COMPONENT16, 16, 0}, {GL_DEPTH_COMPONENT24, 24, 0}, {GL_DEPTH24_STENCIL8, 24, 8}};

bool windowDepthServes(const SurfaceImpl* z) {
  if (!z) return true;
  const auto* bits = std::find_if(std::begin(kWindowDepths), std::end(kWindowDepths),
                                  [&](const DepthBits& b) { return b.format == z->depthFormat; });
  return bits != std::end(kWindowDepths) &&
         windowBufferValue(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_UNSIGNED_NORMALIZED &&
         windowBufferValue(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == bits->depth &&
         windowBufferValue(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == bits->stencil;
}

bool windowTakes(SurfaceImpl& s) {
  RenderCore& core = *s.core;
  gl_pipeline::bindFramebuffer(core, 0);
  if (!core.windowKeepsBackBuffer) core.windowKeepsBackBuffer = core.context->keepsBackBufferOverSwaps();
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  const bool takes = *core.windowKeepsBackBuffer && samples == 0 &&
                     windowBufferValue(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                     windowBufferValue(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                     windowBufferValue(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
                     windowDepthServes(s.zBuffer.get());
  dropGlErrors();
  return takes;
}

// Right after s was blitted whole and unscaled onto the window.
void moveOntoWindow(SurfaceImpl& s) {
  RenderCore& core = *s.core;
  if (core.windowTarget || !windowTakes(s)) return;
  const auto w = GLint(s.desc.width), h = GLint(s.desc.height);
  if (s.zBuffer) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    dropGlErrors();
  }
  glDeleteFramebuffers(1, &s.framebuffer);
  glDeleteTextures(1, &s.colorTexture);
  s.framebuffer = s.colorTexture = 0;
  core.pipeline.cache.framebuffer = ~0u;
  core.pipeline.cache.textures = {~0u, ~0u};
  s.onWindow = true;
  core.windowTarget = &s;
}

// Back into a framebuffer object of its own, with the picture so far (as
// much of it as a window of another size still holds, top-left aligned).
Status moveOffWindow(SurfaceImpl& s) {
  RenderCore& core = *s.core;
  s.onWindow = false;
  if (core.windowTarget == &s) core.windowTarget = nullptr;
  if (Status status = makeTargetFramebuffer(s); status < 0) return status;
  const auto [dw, dh] = core.context->drawableSize();
  const auto tw = GLint(s.desc.width), th = GLint(s.desc.height);
  const GLint w = std::min(tw, dw), h = std::min(th, dh);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
  const GLbitfield buffers = GL_COLOR_BUFFER_BIT | (s.zBuffer && dw == tw && dh == th ? GL_DEPTH_BUFFER_BIT : 0);
  if (w > 0 && h > 0) glBlitFramebuffer(0, dh - h, w, dh, 0, th - h, w, th, buffers, GL_NEAREST);
  dropGlErrors();
  core.pipeline.cache.framebuffer = ~0u;
  return S_OK;
}

Status copyLevel(SurfaceImpl& dst, const SurfaceImpl& src, bool mirror) {
  const std::uint32_t w = dst.desc.width, h = dst.desc.height;
  if (src.format == dst.format) {
    if (mirror) {
      copyMirrorUpDown(src.format, src.pixels.data(), dst.pixels.data(), src.pitch, w, h);
    } else {
      std::memcpy(dst.pixels.data(), src.pixels.data(), std::min(dst.pixels.size(), src.pixels.size()));
    }
    dst.dirty = true;
    return S_OK;
  }
  if (isCompressed(dst.format)) return DDERR_UNSUPPORTED;
  std::vector<std::uint8_t> rgba = decodeToRgba(src.format, src.pixels.data(), src.pitch, w, h);
  if (mirror) {
    std::vector<std::uint8_t> flipped(rgba.size());
    for (std::uint32_t y = 0; y < h; ++y)
      std::memcpy(&flipped[std::size_t(y) * w * 4], &rgba[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4);
    rgba.swap(flipped);
  }
  encodeFromRgba(dst.format, rgba.data(), w, h, dst.pixels.data(), dst.pitch);
  dst.dirty = true;
  return S_OK;
}

}  // namespace

SurfaceDesc makeSurfaceDesc(std::uint32_t flags, std::uint32_t caps) {
  SurfaceDesc d;
  d.flags = flags;
  d.caps.caps = caps;
  return d;
}

SurfaceImpl::~SurfaceImpl() {
  if (core && core->windowTarget == this) core->windowTarget = nullptr;
  if (!core || !(framebuffer || colorTexture || depthBuffer) || !core->makeCurrent()) return;
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (colorTexture) glDeleteTextures(1, &colorTexture);
  if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
  core->pipeline.cache.framebuffer = ~0u;
  core->pipeline.cache.textures = {~0u, ~0u};
}

TextureObject::~TextureObject() {
  if (!name || !core->makeCurrent()) return;
  glDeleteTextures(1, &name);
  core->pipeline.cache.textures = {~0u, ~0u};
}

Status RenderSystem::createSurface(const SurfaceDesc& desc, RenderSurface& out) {
  out = RenderSurface{};
  if (!core_ || !(desc.flags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
  RenderStepInfo step{RenderStep::CreateSurface};
  step.width = desc.width, step.height = desc.height, step.caps = desc.caps.caps;
  if (Status s = runFaultHook(step); s < 0) return s;
  std::shared_ptr<SurfaceImpl> impl;
  if (Status s = createSurfaceImpl(core_, desc, impl); s < 0) return s;
  out = SurfaceAccess::wrap(std::move(impl));
  return S_OK;
}

Status RenderSurface::getSurfaceDesc(SurfaceDesc& desc) const {
  if (!impl_) return DDERR_INVALIDPARAMS;
  desc = impl_->desc;
  desc.surface = nullptr;
  return S_OK;
}

Status RenderSurface::lock(SurfaceDesc& desc, std::uint32_t flags) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  SurfaceImpl& s = *impl_;
  if (s.locked) return DDERR_SURFACEBUSY;
  if (s.kind == SurfaceKind::Primary || s.kind == SurfaceKind::ZBuffer) return DDERR_UNSUPPORTED;
  if (s.kind == SurfaceKind::RenderTarget) {
    if (!s.core->makeCurrent()) return DDERR_SURFACELOST;
    // What the caller writes goes back through the target's own texture.
    if (s.onWindow && !(flags & DDLOCK_READONLY)) moveOffWindow(s);
    if (flags & DDLOCK_WRITEONLY) {
      s.pixels.resize(std::size_t(s.desc.width) * s.desc.height * 4);
    } else {
      readTarget(s);
      if (!(flags & DDLOCK_READONLY)) s.lockOriginal = s.pixels;
    }
  }
  if (s.kind == SurfaceKind::Texture) gl_pipeline::fetchLevelPixels(*s.core, s, !(flags & DDLOCK_WRITEONLY));
  s.locked = true;
  s.lockFlags = flags;
  desc = s.desc;
  desc.flags |= DDSD_LPSURFACE;
  desc.surface = s.pixels.data();
  return S_OK;
}

Status RenderSurface::unlock() {
  if (!impl_) return DDERR_INVALIDPARAMS;
  SurfaceImpl& s = *impl_;
  if (!s.locked) return DDERR_NOTLOCKED;
  s.locked = false;
  if (s.lockFlags & DDLOCK_READONLY) return S_OK;
  if (s.kind == SurfaceKind::RenderTarget) {
    // Write back only what the caller changed: a lock just to wait is free.
    const bool changed = (s.lockFlags & DDLOCK_WRITEONLY) || s.pixels != s.lockOriginal;
    if (changed && s.core->makeCurrent()) writeTarget(s);
    s.lockOriginal.clear();
    s.lockOriginal.shrink_to_fit();
  } else {
    s.dirty = true;
    // A texture goes to GL at once: a picture of many tiles then lets go
    // of each tile's copy here before the next is filled.
    if (s.kind == SurfaceKind::Texture && s.texture && s.core->makeCurrent()) gl_pipeline::bindTexture(*s.core, 0, &s);
  }
  return S_OK;
}

Status RenderSurface::getAttachedSurface(const SurfaceCaps& caps, RenderSurface& out) const {
  out = RenderSurface{};
  if (!impl_) return DDERR_INVALIDPARAMS;
  const std::uint32_t wanted = caps.caps & ~DDSCAPS_COMPLEX;
  for (const std::shared_ptr<SurfaceImpl>& candidate : {impl_->next, impl_->zBuffer}) {
    if (candidate && (candidate->desc.caps.caps & wanted) == wanted) {
      out = SurfaceAccess::wrap(candidate);
      return S_OK;
    }
  }
  return DDERR_NOTFOUND;
}

Status RenderSurface::addAttachedSurface(const RenderSurface& zBuffer) {
  const std::shared_ptr<SurfaceImpl>& z = zBuffer.impl_;
  if (!impl_ || !z) return DDERR_INVALIDPARAMS;
  if (impl_->kind != SurfaceKind::RenderTarget || z->kind != SurfaceKind::ZBuffer || z->core != impl_->core ||
      z->desc.width != impl_->desc.width || z->desc.height != impl_->desc.height)
    return DDERR_CANNOTATTACHSURFACE;
  if (!impl_->core->makeCurrent()) return DDERR_SURFACELOST;
  if (impl_->onWindow) {
    gl_pipeline::bindFramebuffer(*impl_->core, 0);
    if (windowDepthServes(z.get())) {
      impl_->zBuffer = z;
      return S_OK;
    }
    moveOffWindow(*impl_);
  }
  gl_pipeline::bindFramebuffer(*impl_->core, impl_->framebuffer);
  const GLenum point = depthAttachment(*z);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, depthStorage(*z));
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
    return DDERR_CANNOTATTACHSURFACE;
  }
  impl_->zBuffer = z;
  return S_OK;
}

Status RenderSurface::blt(const Rect* dstRect, const RenderSurface& src, const Rect* srcRect, std::uint32_t flags,
                          std::uint32_t fx) {
  if (!impl_ || !src.impl_) return src.impl_ ? DDERR_INVALIDPARAMS : DDERR_UNSUPPORTED;
  SurfaceImpl& d = *impl_;
  SurfaceImpl& s = *src.impl_;
  if (d.kind == SurfaceKind::Primary && s.kind == SurfaceKind::RenderTarget && wholeSurface(srcRect, s))
    return presentBackBuffer(d, *src.impl_);
  if (!cpuBacked(d) || !cpuBacked(s) || !wholeSurface(dstRect, d) || !wholeSurface(srcRect, s) ||
      d.desc.width != s.desc.width || d.desc.height != s.desc.height)
    return DDERR_UNSUPPORTED;
  if (d.locked || s.locked) return DDERR_SURFACEBUSY;
  const bool mirror = (flags & DDBLT_DDFX) && (fx & DDBLTFX_MIRRORUPDOWN);
  if (s.kind == SurfaceKind::Texture) gl_pipeline::fetchLevelPixels(*s.core, s, true);
  if (d.kind == SurfaceKind::Texture) gl_pipeline::fetchLevelPixels(*d.core, d, false);
  return copyLevel(d, s, mirror);
}

Status RenderSurface::flip(std::uint32_t) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  if (impl_->kind != SurfaceKind::Primary || !impl_->next) return DDERR_UNSUPPORTED;
  return presentBackBuffer(*impl_, *impl_->next);
}

Status RenderSurface::queryTexture(RenderSurface& texture) const {
  texture = RenderSurface{};
  if (!impl_ || impl_->kind != SurfaceKind::Texture) return DDERR_INVALIDPARAMS;
  texture = *this;
  return S_OK;
}

Status RenderSurface::setClipper(const RenderClipper* clipper) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  impl_->clipper = clipper ? clipper->impl : nullptr;
  return S_OK;
}

Status RenderSurface::restore() { return impl_ ? S_OK : DDERR_INVALIDPARAMS; }

bool RenderSurface::isLost() const { return impl_ && impl_->core->hasContext() && !impl_->core->windowCurrent(); }

long RenderSurface::release() {
  if (!impl_) return 0;
  const long left = impl_.use_count() - 1;
  impl_.reset();
  return left;
}

long RenderSurface::useCount() const { return impl_ ? impl_.use_count() : 0; }

GLuint targetFramebuffer(SurfaceImpl& target) {
  if (target.onWindow) {
    const PixelSize drawable = target.core->context->drawableSize();
    if (std::uint32_t(drawable.width) != target.desc.width || std::uint32_t(drawable.height) != target.desc.height)
      moveOffWindow(target);
  }
  return target.framebuffer;
}

Status presentBackBuffer(SurfaceImpl& primary, SurfaceImpl& back) {
  RenderCore& core = *primary.core;
  if (!core.windowCurrent() || !core.makeCurrent()) return DDERR_SURFACELOST;
  // The picture covers the window's client area, stretched while the
  // window waits to be drawn at a new size (a resize being dragged).
  const auto [dw, dh] = core.context->drawableSize();
  const bool fills = GLint(back.desc.width) == dw && GLint(back.desc.height) == dh;
  if (back.onWindow && !fills) moveOffWindow(back);
  if (!back.onWindow) {
    // The blit would draw over another target's picture.
    if (core.windowTarget) moveOffWindow(*core.windowTarget);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, back.framebuffer);
    glBlitFramebuffer(0, 0, GLint(back.desc.width), GLint(back.desc.height), 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                      fills ? GL_NEAREST : GL_LINEAR);
    core.pipeline.cache.framebuffer = ~0u;
    if (fills) moveOntoWindow(back);
  }
  core.context->swapBuffers();
  return S_OK;
}

}  // namespace wavenel
