// GL state, texture upload and drawing for the render device.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/gl/render_core.h"

namespace wavenel::gl_pipeline {
namespace {

constexpr std::uint32_t kAllowedFormatBits =
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_RESERVED1 | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | 0xF00;
constexpr int kMaxLights = 4;

struct VertexLayout {
  std::uint32_t stride = 12;
  int normal = -1, diffuse = -1, specular = -1;
  int tex[2] = {-1, -1};
};

bool parseFormat(std::uint32_t format, VertexLayout& layout) {
  if ((format & 0xE) != D3DFVF_XYZ || (format & ~kAllowedFormatBits) != 0) return false;
  const std::uint32_t texCount = (format >> D3DFVF_TEXCOUNT_SHIFT) & 0xF;
  if (texCount > 8) return false;
  std::uint32_t offset = 12;
  if (format & D3DFVF_NORMAL) layout.normal = int(offset), offset += 12;
  if (format & D3DFVF_RESERVED1) offset += 4;
  if (format & D3DFVF_DIFFUSE) layout.diffuse = int(offset), offset += 4;
  if (format & D3DFVF_SPECULAR) layout.specular = int(offset), offset += 4;
  for (std::uint32_t t = 0; t < texCount; ++t, offset += 8) {
    if (t < 2) layout.tex[t] = int(offset);
  }
  layout.stride = offset;
  return true;
}

void attribute(GLuint index, int offset, GLint size, GLenum type, GLboolean normalised, GLsizei stride) {
  if (offset < 0) {
    glDisableVertexAttribArray(index);
    return;
  }
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, type, normalised, stride,
                        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
}

VertexStream& streamFor(GlPipeline& p, std::uint32_t format, const VertexLayout& layout) {
  auto [it, added] = p.streams.try_emplace(format);
  VertexStream& s = it->second;
  if (!added) return s;
  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ebo);
  glBindVertexArray(s.vao);
  p.cache.vao = s.vao;
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
  const auto stride = GLsizei(layout.stride);
  attribute(0, 0, 3, GL_FLOAT, GL_FALSE, stride);
  attribute(1, layout.normal, 3, GL_FLOAT, GL_FALSE, stride);
  // Colours are 0xAARRGGBB words: bytes blue, green, red, alpha.
  attribute(2, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride);
  attribute(3, layout.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride);
  attribute(4, layout.tex[0], 2, GL_FLOAT, GL_FALSE, stride);
  attribute(5, layout.tex[1], 2, GL_FLOAT, GL_FALSE, stride);
  return s;
}

void setEnabled(GLenum cap, int on, int& cached) {
  if (cached == on) return;
  (on ? glEnable : glDisable)(cap);
  cached = on;
}

GLenum compareFunction(std::uint32_t f) {
  static constexpr GLenum map[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f < 9 ? map[f] : GL_ALWAYS;
}

GLenum blendFactor(std::uint32_t f) {
  switch (f) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

GLint wrapMode(std::uint32_t a) {
  switch (a) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case 4:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

GLint minFilter(const StageState& s) {
  const bool linear = s.minFilter != D3DTFN_POINT;
  if (s.mipFilter == D3DTFP_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (s.mipFilter == D3DTFP_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR : GL_NEAREST;
}

void applySampler(GLuint sampler, StageState& s) {
  if (!s.samplerDirty) return;
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode(s.addressU));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode(s.addressV));
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, s.magFilter == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter(s));
  s.samplerDirty = false;
}

// How each uncompressed format's texels go to GL as they lie in memory.
struct GlUpload {
  FormatKind format;
  GLint internal;
  GLenum layout, type;
};
constexpr GlUpload kUploads[] = {
    {FormatKind::A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {FormatKind::X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {FormatKind::A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {FormatKind::A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {FormatKind::X1R5G5B5, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {FormatKind::R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
};

const GlUpload* uploadOf(FormatKind format) {
  for (const GlUpload& u : kUploads)
    if (u.format == format) return &u;
  return nullptr;
}

void uploadLevel(RenderCore& core, SurfaceImpl& level) {
  const auto w = GLsizei(level.desc.width), h = GLsizei(level.desc.height);
  const auto l = GLint(level.level);
  // A level never locked is black and clear, as a new texture is.
  if (level.pixels.empty()) level.pixels.assign(formatLevelSize(level.format, level.desc.width, level.desc.height), 0);
  const std::uint8_t* data = level.pixels.data();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  switch (level.format) {
    case FormatKind::Dxt1:
    case FormatKind::Dxt3:
    case FormatKind::Dxt5: {
      if (!core.renderer.s3tc) {
        const std::vector<std::uint8_t> rgba =
            decodeToRgba(level.format, data, level.pitch, level.desc.width, level.desc.height);
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return;
      }
      const GLenum internal = level.format == FormatKind::Dxt1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                              : level.format == FormatKind::Dxt3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                                 : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      glCompressedTexImage2D(GL_TEXTURE_2D, l, internal, w, h, 0, GLsizei(level.pixels.size()), data);
      return;
    }
    default:
      if (const GlUpload* u = uploadOf(level.format)) {
        // A level keeps its size and format: once made, it is only refilled.
        if (level.specified) {
          glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, w, h, u->layout, u->type, data);
        } else {
          glTexImage2D(GL_TEXTURE_2D, l, u->internal, w, h, 0, u->layout, u->type, data);
          level.specified = true;
        }
        // GL holds the texels now as they were given: the copy here would
        // only double the memory a picture takes.
        if (level.kind == SurfaceKind::Texture && !level.locked) std::vector<std::uint8_t>().swap(level.pixels);
      }
      return;
  }
}

void multiply(const RenderMatrix& a, const RenderMatrix& b, RenderMatrix& out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
}

// Normals go through the inverse transpose of the upper 3 × 3 (row vectors).
void normalMatrix(const RenderMatrix& m, float out[12]) {
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
  const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
  const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  float n[3][3] = {{a, b, c}, {d, e, f}, {g, h, i}};
  if (std::fabs(det) > 1e-12f) {
    // inverse transpose = cofactor matrix / det
    const float cof[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                             {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                             {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) n[r][col] = cof[r][col] / det;
  }
  // GLSL reads columns; each column here is a row of n so that
  // normalMatrix * v equals the row vector v times n.
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) out[r * 4 + col] = n[r][col];
    out[r * 4 + 3] = 0;
  }
}

void colour(const ColorValue& c, float out[4]) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

void colourWord(std::uint32_t argb, float out[4]) {
  out[0] = float((argb >> 16) & 255) / 255.0f;
  out[1] = float((argb >> 8) & 255) / 255.0f;
  out[2] = float(argb & 255) / 255.0f;
  out[3] = float(argb >> 24) / 255.0f;
}

Vector3f normalised(Vector3f v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len <= 0) return v;
  return Vector3f{v.x / len, v.y / len, v.z / len};
}

// Direction towards the light in world space.
Vector3f towardsLight(const Light2& light, const RenderMatrix& world) {
  if (light.type == D3DLIGHT_DIRECTIONAL)
    return normalised(Vector3f{-light.direction.x, -light.direction.y, -light.direction.z});
  // Parallel point (and point lights, approximated): from the origin of the
  // geometry towards the light's position.
  return normalised(
      Vector3f{light.position.x - world.m[3][0], light.position.y - world.m[3][1], light.position.z - world.m[3][2]});
}

void fillLights(const DeviceImpl& d, ShaderBlock& b) {
  b.lightCount = 0;
  if (!d.currentViewport) return;
  for (const std::shared_ptr<LightImpl>& l : d.currentViewport->lights) {
    if (b.lightCount == kMaxLights) break;
    const Vector3f w = towardsLight(l->light, d.world);
    // Into view space: row vector times the view's upper 3 × 3.
    const RenderMatrix& v = d.view;
    const Vector3f e = normalised(Vector3f{w.x * v.m[0][0] + w.y * v.m[1][0] + w.z * v.m[2][0],
                                           w.x * v.m[0][1] + w.y * v.m[1][1] + w.z * v.m[2][1],
                                           w.x * v.m[0][2] + w.y * v.m[1][2] + w.z * v.m[2][2]});
    float* dir = b.lightDirection[b.lightCount];
    dir[0] = e.x, dir[1] = e.y, dir[2] = e.z, dir[3] = 0;
    colour(l->light.color, b.lightColor[b.lightCount]);
    ++b.lightCount;
  }
}

void fillArgument(std::uint32_t arg, ShaderArgument& out) {
  switch (arg & 0xF) {
    case D3DTA_DIFFUSE:
      out.weights[0] = 1;
      break;
    case D3DTA_CURRENT:
      out.weights[1] = 1;
      break;
    case D3DTA_TEXTURE:
      out.weights[2] = 1;
      break;
    case D3DTA_SPECULAR:
      out.weights[3] = 1;
      break;
    default:
      out.modifiers[0] = 1;
      break;  // the texture factor: white
  }
  out.modifiers[1] = (arg & D3DTA_COMPLEMENT) ? 1.0f : 0.0f;
  out.modifiers[2] = (arg & D3DTA_ALPHAREPLICATE) ? 1.0f : 0.0f;
}

void fillCombine(std::uint32_t op, float out[4]) {
  switch (op) {
    case D3DTOP_SELECTARG1:
      out[0] = 1;
      break;
    case D3DTOP_SELECTARG2:
      out[1] = 1;
      break;
    case D3DTOP_MODULATE2X:
      out[2] = 2;
      break;
    case D3DTOP_MODULATE4X:
      out[2] = 4;
      break;
    case D3DTOP_ADD:
      out[0] = out[1] = 1;
      break;
    default:
      out[2] = 1;
      break;  // modulate
  }
}

// A disabled stage, or a disabled alpha operation, passes the current value on.
void fillStage(const StageState& st, bool enabled, ShaderStage& out) {
  if (!enabled) {
    fillArgument(D3DTA_CURRENT, out.color1);
    fillArgument(D3DTA_CURRENT, out.alpha1);
    fillCombine(D3DTOP_SELECTARG1, out.colorCombine);
    fillCombine(D3DTOP_SELECTARG1, out.alphaCombine);
    return;
  }
  fillArgument(st.colorArg1, out.color1);
  fillArgument(st.colorArg2, out.color2);
  fillCombine(st.colorOp, out.colorCombine);
  if (st.alphaOp == D3DTOP_DISABLE) {
    fillArgument(D3DTA_CURRENT, out.alpha1);
    fillCombine(D3DTOP_SELECTARG1, out.alphaCombine);
    return;
  }
  fillArgument(st.alphaArg1, out.alpha1);
  fillArgument(st.alphaArg2, out.alpha2);
  fillCombine(st.alphaOp, out.alphaCombine);
}

void fillStages(const DeviceImpl& d, StageConfig& config) {
  std::memset(&config, 0, sizeof config);
  bool enabled = true;
  for (int s = 0; s < 2; ++s) {
    const StageState& st = d.stages[std::size_t(s)];
    enabled = enabled && st.colorOp != D3DTOP_DISABLE;  // stages after a disabled one are off too
    fillStage(st, enabled, config.stages[s]);
  }
  config.alphaFunc = d.state(RenderState::AlphaTestEnable) ? std::int32_t(d.state(RenderState::AlphaFunc))
                                                           : std::int32_t(D3DCMP_ALWAYS);
  config.shadeFlat = d.state(RenderState::ShadeMode) == D3DSHADE_FLAT;
  config.specularEnable = d.state(RenderState::SpecularEnable) != 0;
}

void fillBlock(const DeviceImpl& d, std::uint32_t format, std::uint32_t flags, ShaderBlock& b) {
  std::memset(&b, 0, sizeof b);
  RenderMatrix worldView;
  multiply(d.world, d.view, worldView);
  std::memcpy(b.worldView, worldView.m, sizeof b.worldView);
  std::memcpy(b.projection, d.projection.m, sizeof b.projection);
  normalMatrix(worldView, b.normalMatrix);
  Material m;
  if (auto it = d.core->materials.find(d.materialHandle); it != d.core->materials.end()) {
    if (auto material = it->second.lock()) m = material->material;
  }
  colour(m.diffuse, b.matDiffuse);
  colour(m.ambient, b.matAmbient);
  colour(m.specular, b.matSpecular);
  colour(m.emissive, b.matEmissive);
  b.power = m.power;
  colourWord(d.ambient, b.ambient);
  const bool lit = (format & D3DFVF_NORMAL) && !(flags & D3DDP_DONOTLIGHT);
  b.vertexFlags = ((format & D3DFVF_NORMAL) ? kHasNormal : 0) | ((format & D3DFVF_DIFFUSE) ? kHasDiffuse : 0) |
                  ((format & D3DFVF_SPECULAR) ? kHasSpecular : 0) | (lit ? kLit : 0);
  if (lit) fillLights(d, b);
  for (int s = 0; s < 2; ++s) b.texCoordIndex[s] = std::int32_t(d.stages[std::size_t(s)].texCoordIndex);
  b.shadeFlat = d.state(RenderState::ShadeMode) == D3DSHADE_FLAT;
  b.specularEnable = d.state(RenderState::SpecularEnable) != 0;
  b.alphaFunc = d.state(RenderState::AlphaTestEnable) ? std::int32_t(d.state(RenderState::AlphaFunc))
                                                      : std::int32_t(D3DCMP_ALWAYS);
  b.alphaRef = std::int32_t(d.state(RenderState::AlphaRef) & 0xFF);
}

void applyViewport(RenderCore& core, const SurfaceImpl& target, const Viewport2& v) {
  GlStateCache& c = core.pipeline.cache;
  const std::array<GLint, 4> gl{GLint(v.x), GLint(target.desc.height) - GLint(v.y + v.height), GLint(v.width),
                                GLint(v.height)};
  if (gl != c.viewport) {
    glViewport(gl[0], gl[1], gl[2], gl[3]);
    c.viewport = gl;
  }
  if (v.minZ != c.minZ || v.maxZ != c.maxZ) {
    glDepthRange(v.minZ, v.maxZ);
    c.minZ = v.minZ, c.maxZ = v.maxZ;
  }
}

Viewport2 viewportOf(const DeviceImpl& d) {
  if (d.currentViewport && d.currentViewport->viewportSet) return d.currentViewport->viewport;
  Viewport2 whole;
  whole.width = d.target->desc.width;
  whole.height = d.target->desc.height;
  return whole;
}

void applyRenderStates(RenderCore& core, const DeviceImpl& d) {
  GlStateCache& c = core.pipeline.cache;
  const bool hasDepth = d.target->zBuffer != nullptr;
  setEnabled(GL_DEPTH_TEST, hasDepth && d.state(RenderState::ZEnable) ? 1 : 0, c.depthTest);
  const int mask = hasDepth && d.state(RenderState::ZWriteEnable) ? 1 : 0;
  if (mask != c.depthMask) glDepthMask(mask ? GL_TRUE : GL_FALSE), c.depthMask = mask;
  const GLenum func = compareFunction(d.state(RenderState::ZFunc));
  if (func != c.depthFunc) glDepthFunc(func), c.depthFunc = func;
  setEnabled(GL_BLEND, d.state(RenderState::AlphaBlendEnable) ? 1 : 0, c.blend);
  const GLenum src = blendFactor(d.state(RenderState::SrcBlend)), dst = blendFactor(d.state(RenderState::DestBlend));
  if (src != c.blendSrc || dst != c.blendDst) glBlendFunc(src, dst), c.blendSrc = src, c.blendDst = dst;
  const std::uint32_t cull = d.state(RenderState::CullMode);
  setEnabled(GL_CULL_FACE, cull == D3DCULL_NONE ? 0 : 1, c.cull);
  // Front faces are clockwise on screen; CCW culls the back faces.
  const GLenum face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
  if (cull != D3DCULL_NONE && face != c.cullFace) glCullFace(face), c.cullFace = face;
  setEnabled(GL_DITHER, d.state(RenderState::DitherEnable) ? 1 : 0, c.dither);
}

GLenum primitiveMode(PrimitiveType type, std::uint32_t indexCount, std::uint32_t& usable) {
  switch (type) {
    case PrimitiveType::PointList:
      usable = indexCount;
      return GL_POINTS;
    case PrimitiveType::LineList:
      usable = indexCount / 2 * 2;
      return GL_LINES;
    case PrimitiveType::LineStrip:
      usable = indexCount >= 2 ? indexCount : 0;
      return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
      usable = indexCount / 3 * 3;
      return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
      usable = indexCount >= 3 ? indexCount : 0;
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
      usable = indexCount >= 3 ? indexCount : 0;
      return GL_TRIANGLE_FAN;
  }
  usable = 0;
  return GL_POINTS;
}

void uploadBlock(GlPipeline& p, const ShaderBlock& block) {
  if (p.uploadedValid && std::memcmp(&p.uploaded, &block, sizeof block) == 0) return;
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block);
  p.uploaded = block;
  p.uploadedValid = true;
}

// Switches program only when the stage configuration changed.
bool useProgram(GlPipeline& p, const DeviceImpl& d) {
  StageConfig config;
  fillStages(d, config);
  std::string key(reinterpret_cast<const char*>(&config), sizeof config);
  auto it = p.programs.find(key);
  if (it == p.programs.end()) {
    const GLuint program = buildProgram(config);
    if (!program) return false;
    it = p.programs.emplace(std::move(key), program).first;
    p.program = 0;
  }
  if (p.program != it->second) {
    glUseProgram(it->second);
    p.program = it->second;
  }
  return true;
}

}  // namespace

bool create(GlPipeline& p) {
  // The default stage configuration, compiled up front.
  const DeviceImpl defaults;
  if (!useProgram(p, defaults)) return false;
  glGenBuffers(1, &p.uniformBuffer);
  glBindBuffer(GL_UNIFORM_BUFFER, p.uniformBuffer);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(ShaderBlock), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, p.uniformBuffer);
  glGenSamplers(2, p.samplers.data());
  glBindSampler(0, p.samplers[0]);
  glBindSampler(1, p.samplers[1]);
  // An unset texture samples opaque white, so "texture × diffuse" shows the diffuse colour.
  const std::uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &p.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, p.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Flat shading takes the first vertex of each triangle.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glFrontFace(GL_CW);
  glDisable(GL_SCISSOR_TEST);
  p.cache = GlStateCache{};
  return glGetError() == GL_NO_ERROR;
}

void destroy(GlPipeline& p) {
  for (auto& [format, s] : p.streams) {
    glDeleteVertexArrays(1, &s.vao);
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ebo);
  }
  p.streams.clear();
  glDeleteSamplers(2, p.samplers.data());
  glDeleteTextures(1, &p.whiteTexture);
  glDeleteBuffers(1, &p.uniformBuffer);
  for (auto& [key, program] : p.programs) glDeleteProgram(program);
  destroyOverlay(p.overlay);
  p = GlPipeline{};
}

void bindFramebuffer(RenderCore& core, GLuint framebuffer) {
  if (core.pipeline.cache.framebuffer == framebuffer) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  core.pipeline.cache.framebuffer = framebuffer;
}

void bindTexture(RenderCore& core, unsigned unit, SurfaceImpl* top) {
  GlPipeline& p = core.pipeline;
  GLuint name = p.whiteTexture;
  if (top && top->texture) {
    TextureObject& t = *top->texture;
    bool upload = !t.name;
    for (SurfaceImpl* s = top; s && !upload; s = s->next.get()) upload = s->dirty;
    if (upload) {
      if (!t.name) glGenTextures(1, &t.name);
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, t.name);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t.levels - 1));
      for (SurfaceImpl* s = top; s; s = s->next.get()) {
        if (s->dirty) uploadLevel(core, *s);
        s->dirty = false;
      }
      p.cache.textures[unit] = t.name;
    }
    name = t.name;
  }
  if (p.cache.textures[unit] == name) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, name);
  p.cache.textures[unit] = name;
}

void fetchLevelPixels(RenderCore& core, SurfaceImpl& level, bool contents) {
  if (!level.pixels.empty()) return;
  level.pixels.assign(formatLevelSize(level.format, level.desc.width, level.desc.height), 0);
  const GlUpload* u = uploadOf(level.format);
  if (!contents || !u || !level.specified || !level.texture || !level.texture->name || !core.makeCurrent()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, level.texture->name);
  core.pipeline.cache.textures[0] = level.texture->name;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glGetTexImage(GL_TEXTURE_2D, GLint(level.level), u->layout, u->type, level.pixels.data());
}

Status draw(DeviceImpl& d, PrimitiveType type, std::uint32_t format, const void* vertices, std::uint32_t vertexCount,
            const std::uint16_t* indices, std::uint32_t indexCount, std::uint32_t flags) {
  if (!d.inScene) return D3DERR_NOTINSCENE;
  VertexLayout layout;
  if (!parseFormat(format, layout) || !vertices || !indices || vertexCount == 0) return DDERR_INVALIDPARAMS;
  std::uint32_t usable = 0;
  const GLenum mode = primitiveMode(type, indexCount, usable);
  // An index past the vertices would make GL read beyond the caller's array.
  for (std::uint32_t i = 0; i < usable; ++i) {
    if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
  }
  if (usable == 0) return S_OK;
  RenderCore& core = *d.core;
  if (!core.windowCurrent() || !core.makeCurrent()) return DDERR_SURFACELOST;
  GlPipeline& p = core.pipeline;
  bindFramebuffer(core, targetFramebuffer(*d.target));
  applyViewport(core, *d.target, viewportOf(d));
  applyRenderStates(core, d);
  for (unsigned s = 0; s < 2; ++s) {
    applySampler(p.samplers[s], d.stages[s]);
    bindTexture(core, s, d.stages[s].texture.get());
  }
  if (!useProgram(p, d)) return DDERR_GENERIC;
  ShaderBlock block;
  fillBlock(d, format, flags, block);
  glBindBuffer(GL_UNIFORM_BUFFER, p.uniformBuffer);
  uploadBlock(p, block);
  VertexStream& stream = streamFor(p, format, layout);
  if (p.cache.vao != stream.vao) glBindVertexArray(stream.vao), p.cache.vao = stream.vao;
  glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::size_t(vertexCount) * layout.stride), vertices, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(usable * sizeof(std::uint16_t)), indices, GL_STREAM_DRAW);
  glDrawElements(mode, GLsizei(usable), GL_UNSIGNED_SHORT, nullptr);
  return S_OK;
}

Status clear(DeviceImpl& d, const Viewport2& v, std::uint32_t count, const Rect* rects, std::uint32_t flags,
             std::uint32_t color, float z) {
  RenderCore& core = *d.core;
  if (!core.windowCurrent() || !core.makeCurrent()) return DDERR_SURFACELOST;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    colourWord(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) && d.target->zBuffer) {
    glClearDepth(z);
    if (core.pipeline.cache.depthMask != 1) glDepthMask(GL_TRUE), core.pipeline.cache.depthMask = 1;
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (!mask) return S_OK;
  bindFramebuffer(core, targetFramebuffer(*d.target));
  const auto height = GLint(d.target->desc.height);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Cleared area: the rectangle within the viewport.
    const GLint left = std::max(rects[i].left, GLint(v.x));
    const GLint top = std::max(rects[i].top, GLint(v.y));
    const GLint right = std::min(rects[i].right, GLint(v.x + v.width));
    const GLint bottom = std::min(rects[i].bottom, GLint(v.y + v.height));
    if (right <= left || bottom <= top) continue;
    // A clear of the whole target takes the rasterizer's fast path.
    const bool whole = left == 0 && top == 0 && right == GLint(d.target->desc.width) && bottom == height;
    (whole ? glDisable : glEnable)(GL_SCISSOR_TEST);
    glScissor(left, height - bottom, right - left, bottom - top);
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
  return S_OK;
}

}  // namespace wavenel::gl_pipeline
