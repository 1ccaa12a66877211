#pragma once
// Internal to the render device: the implementation records behind its
// handles, and the GL context with its cached pipeline state.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_window.h"
#include "platform/graphics_drivers.h"
#include "platform/pixel_formats.h"
#include "platform/render_system.h"

namespace wavenel {

inline constexpr Status DDERR_NOCOOPERATIVELEVELSET = static_cast<Status>(0x88760212u);
inline constexpr Status D3DERR_NOTINSCENE = static_cast<Status>(0x887602ACu);

Status runFaultHook(const RenderStepInfo& info);

// One texture-stage argument: weights of diffuse, current, texture and
// specular, then constant one, complement and alpha-replicate switches.
struct ShaderArgument {
  float weights[4];
  float modifiers[4];
};
struct ShaderStage {
  ShaderArgument color1, color2, alpha1, alpha2;
  float colorCombine[4];  // result = x·a + y·b + z·a·b
  float alphaCombine[4];
};

// The texture-stage configuration, compiled into the program as constants:
// the software rasterizer runs general stage arithmetic on uniforms several
// times slower than folded constants, and the configuration rarely changes.
struct StageConfig {
  ShaderStage stages[2];
  std::int32_t alphaFunc;  // D3DCMP_*; ALWAYS compiles without a discard
  std::int32_t shadeFlat, specularEnable;
};

// The fixed-function values the shader reads, in std140 layout.
struct alignas(16) ShaderBlock {
  float worldView[16];
  float projection[16];
  float normalMatrix[12];  // three columns of four floats
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
  float ambient[4];
  float lightDirection[4][4];  // towards the light, view space
  float lightColor[4][4];
  std::int32_t texCoordIndex[4];
  std::int32_t lightCount, vertexFlags, shadeFlat, specularEnable;
  std::int32_t alphaFunc, alphaRef, pad0, pad1;
  float power, pad2[3];
};
inline constexpr std::int32_t kHasNormal = 1, kHasDiffuse = 2, kHasSpecular = 4, kLit = 8;

struct VertexStream {
  GLuint vao = 0, vbo = 0, ebo = 0;
  std::size_t vertexCapacity = 0, indexCapacity = 0;  // bytes
};

// GL state as last applied, so that unchanged states cost nothing.
struct GlStateCache {
  GLuint framebuffer = ~0u;
  std::array<GLint, 4> viewport{-1, -1, -1, -1};
  float minZ = -1, maxZ = -1;
  int depthTest = -1, depthMask = -1, blend = -1, cull = -1, dither = -1;
  GLenum depthFunc = 0, blendSrc = 0, blendDst = 0, cullFace = 0;
  std::array<GLuint, 2> textures{~0u, ~0u};
  GLuint vao = ~0u;
};

// The overlay that blends coverage sprites (the frame's texts) into a
// target: its program, one quad buffer, and an atlas of the sprites kept as
// last uploaded, so that unchanged texts cost no upload.
struct OverlayPipeline {
  GLuint program = 0, vao = 0, vbo = 0, texture = 0;
  GLint targetSizeLocation = -1;
  int atlasWidth = 0, atlasHeight = 0;
  std::vector<std::uint8_t> atlas;
};

struct GlPipeline {
  std::map<std::string, GLuint> programs;  // by stage configuration bytes
  GLuint program = 0;                      // in use
  GLuint uniformBuffer = 0;
  std::array<GLuint, 2> samplers{};
  GLuint whiteTexture = 0;
  std::map<std::uint32_t, VertexStream> streams;  // by vertex format
  ShaderBlock uploaded{};
  bool uploadedValid = false;
  GlStateCache cache;
  OverlayPipeline overlay;  // made at its first use
};

struct RenderCore {
  // Display side.
  int displayIndex = 0;
  std::optional<Guid> driver;
  RenderWindow* window = nullptr;
  std::uint32_t cooperativeFlags = 0;
  std::optional<DisplayModeInfo> setMode;  // a mode set by setDisplayMode

  // GL side, made at the first surface that needs it.
  RendererKind wantedRenderer = RendererKind::Default;
  std::unique_ptr<GlContext> context;
  RendererInfo renderer;
  GlPipeline pipeline;
  std::uint32_t nextMaterialHandle = 1;
  std::map<std::uint32_t, std::weak_ptr<MaterialImpl>> materials;
  const void* lastDevice = nullptr;
  // The render target drawn straight into the window's back buffer, if any.
  SurfaceImpl* windowTarget = nullptr;
  std::optional<bool> windowKeepsBackBuffer;  // asked once per context

  RenderCore() = default;
  RenderCore(const RenderCore&) = delete;
  RenderCore& operator=(const RenderCore&) = delete;
  ~RenderCore();

  Status ensureContext();
  bool makeCurrent();
  bool hasContext() const { return context != nullptr; }
  bool windowCurrent() const { return context && context->windowCurrent(); }
  DisplayModeInfo currentMode() const;
  void applyCooperativeLevel();
};

enum class SurfaceKind { Primary, RenderTarget, ZBuffer, Memory, Texture };

// A GL texture shared by the levels of one mip chain.
struct TextureObject {
  std::shared_ptr<RenderCore> core;
  GLuint name = 0;
  std::uint32_t levels = 1;
  ~TextureObject();
};

struct ClipperImpl {
  std::shared_ptr<RenderCore> core;
  RenderWindow* window = nullptr;
};

struct SurfaceImpl {
  std::shared_ptr<RenderCore> core;
  SurfaceKind kind = SurfaceKind::Memory;
  SurfaceDesc desc;
  FormatKind format = FormatKind::Unknown;
  std::vector<std::uint8_t> pixels;  // memory and texture levels; lock copy of targets
  std::size_t pitch = 0;
  bool locked = false;
  std::uint32_t lockFlags = 0;
  std::vector<std::uint8_t> lockOriginal;  // render target contents at lock
  // Texture levels.
  std::shared_ptr<TextureObject> texture;
  std::uint32_t level = 0;
  bool dirty = true;
  bool specified = false;  // a texture level whose storage GL already holds: later uploads only fill it
  // The next surface of a chain: the next mip level, or a primary's back buffer.
  std::shared_ptr<SurfaceImpl> next;
  std::shared_ptr<SurfaceImpl> zBuffer;  // attached to a render target
  std::shared_ptr<ClipperImpl> clipper;
  // Render targets and z-buffers. A target on the window has neither
  // framebuffer object nor colour texture: it is the window's back buffer,
  // with the window's depth buffer standing in for its z-buffer's.
  GLuint framebuffer = 0, colorTexture = 0, depthBuffer = 0;
  GLenum depthFormat = 0;
  bool onWindow = false;

  SurfaceImpl() = default;
  SurfaceImpl(const SurfaceImpl&) = delete;
  SurfaceImpl& operator=(const SurfaceImpl&) = delete;
  ~SurfaceImpl();
};

struct LightImpl {
  std::shared_ptr<RenderCore> core;
  Light2 light;
};

struct MaterialImpl {
  std::shared_ptr<RenderCore> core;
  Material material;
  std::uint32_t handle = 0;
};

struct ViewportImpl {
  std::shared_ptr<RenderCore> core;
  Viewport2 viewport;
  bool viewportSet = false;
  std::vector<std::shared_ptr<LightImpl>> lights;
  std::weak_ptr<DeviceImpl> device;
};

struct StageState {
  std::uint32_t colorOp, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
  std::uint32_t alphaOp, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
  std::uint32_t texCoordIndex;
  std::uint32_t addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
  std::uint32_t magFilter = D3DTFG_POINT, minFilter = D3DTFN_POINT, mipFilter = D3DTFP_NONE;
  bool samplerDirty = true;
  std::shared_ptr<SurfaceImpl> texture;
};

struct DeviceImpl {
  std::shared_ptr<RenderCore> core;
  Guid guid;
  DeviceDescription hardware, emulation;
  std::shared_ptr<SurfaceImpl> target;
  std::vector<std::shared_ptr<ViewportImpl>> viewports;
  std::shared_ptr<ViewportImpl> currentViewport;
  RenderMatrix world, view, projection;
  std::map<std::uint32_t, std::uint32_t> renderStates;
  std::uint32_t materialHandle = 0;
  std::uint32_t ambient = 0;
  std::array<StageState, 2> stages{
      StageState{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, 0},
      StageState{D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1}};
  bool inScene = false;

  std::uint32_t state(RenderState s) const;
};

// Handle access for the implementation files.
struct SurfaceAccess {
  static const std::shared_ptr<SurfaceImpl>& impl(const RenderSurface& s) { return s.impl_; }
  static RenderSurface wrap(std::shared_ptr<SurfaceImpl> impl) {
    RenderSurface s;
    s.impl_ = std::move(impl);
    return s;
  }
};
struct DeviceAccess {
  static const std::shared_ptr<DeviceImpl>& impl(const RenderDevice& d) { return d.impl_; }
  static RenderDevice wrap(std::shared_ptr<DeviceImpl> impl) {
    RenderDevice d;
    d.impl_ = std::move(impl);
    return d;
  }
};
struct ViewportAccess {
  static const std::shared_ptr<ViewportImpl>& impl(const RenderViewport& v) { return v.impl_; }
  static RenderViewport wrap(std::shared_ptr<ViewportImpl> impl) {
    RenderViewport v;
    v.impl_ = std::move(impl);
    return v;
  }
};
struct MaterialAccess {
  static const std::shared_ptr<MaterialImpl>& impl(const RenderMaterial& m) { return m.impl_; }
  static RenderMaterial wrap(std::shared_ptr<MaterialImpl> impl) {
    RenderMaterial m;
    m.impl_ = std::move(impl);
    return m;
  }
};
struct LightAccess {
  static const std::shared_ptr<LightImpl>& impl(const RenderLight& l) { return l.impl_; }
  static RenderLight wrap(std::shared_ptr<LightImpl> impl) {
    RenderLight l;
    l.impl_ = std::move(impl);
    return l;
  }
};

// GL work shared by the implementation files.
namespace gl_pipeline {
GLuint buildProgram(const StageConfig& config);
bool create(GlPipeline& pipeline);
void destroy(GlPipeline& pipeline);
void bindFramebuffer(RenderCore& core, GLuint framebuffer);
void destroyOverlay(OverlayPipeline& overlay);
// Uploads the dirty levels of a texture chain and binds it to a unit.
void bindTexture(RenderCore& core, unsigned unit, SurfaceImpl* texture);
// A texture level's pixels, which it gives up once GL holds them: read back
// from GL when the caller wants what is there, else only room for new ones.
void fetchLevelPixels(RenderCore& core, SurfaceImpl& level, bool contents);
Status draw(DeviceImpl& device, PrimitiveType type, std::uint32_t vertexFormat, const void* vertices,
            std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount, std::uint32_t flags);
Status clear(DeviceImpl& device, const Viewport2& viewport, std::uint32_t count, const Rect* rects, std::uint32_t flags,
             std::uint32_t color, float z);
}  // namespace gl_pipeline

// Surface work shared by the implementation files.
// Shows the back buffer over the whole window (its client area), scaled when the sizes differ.
Status presentBackBuffer(SurfaceImpl& primary, SurfaceImpl& backBuffer);
// The framebuffer to draw a render target in: 0 for one on the window. A
// target whose window has changed size is first moved back off the window.
GLuint targetFramebuffer(SurfaceImpl& target);

}  // namespace wavenel
