// Coverage sprites (the frame's texts) blended into a render target on the
// GPU: the sprites go into one 8-bit atlas texture, uploaded only when it
// changed, and are drawn as pixel-aligned quads. Reading the target back to
// blend on the CPU would cost a full-target download and upload per frame.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/gl/render_core.h"

namespace wavenel {
namespace {

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPixel;  // target pixels, top-left origin
layout(location = 1) in vec2 aTexel;  // atlas texels
layout(location = 2) in vec4 aColour;
uniform vec2 uTargetSize;
out vec2 vTexel;
flat out vec4 vColour;
void main() {
  gl_Position = vec4(aPixel.x / uTargetSize.x * 2.0 - 1.0, 1.0 - aPixel.y / uTargetSize.y * 2.0, 0.0, 1.0);
  vTexel = aTexel;
  vColour = aColour;
}
)";

// Quad corners lie on pixel edges, so each fragment's texel coordinate is
// the texel's centre and truncation picks exactly that texel.
const char* const kFragment = R"(#version 330 core
uniform sampler2D uAtlas;
in vec2 vTexel;
flat in vec4 vColour;
out vec4 outColour;
void main() {
  outColour = vec4(vColour.rgb, texelFetch(uAtlas, ivec2(vTexel), 0).r);
}
)";

struct OverlayVertex {
  float x, y, u, v;
  std::uint8_t r, g, b, a;
};

GLuint compileShader(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  glDeleteShader(shader);
  return 0;
}

bool makeOverlay(OverlayPipeline& o) {
  const GLuint vs = compileShader(GL_VERTEX_SHADER, kVertex), fs = compileShader(GL_FRAGMENT_SHADER, kFragment);
  if (vs && fs) {
    o.program = glCreateProgram();
    glAttachShader(o.program, vs);
    glAttachShader(o.program, fs);
    glLinkProgram(o.program);
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  GLint linked = GL_FALSE;
  if (o.program) glGetProgramiv(o.program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  glUseProgram(o.program);
  glUniform1i(glGetUniformLocation(o.program, "uAtlas"), 0);
  o.targetSizeLocation = glGetUniformLocation(o.program, "uTargetSize");
  glGenVertexArrays(1, &o.vao);
  glGenBuffers(1, &o.vbo);
  glBindVertexArray(o.vao);
  glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
  constexpr auto stride = GLsizei(sizeof(OverlayVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(OverlayVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(OverlayVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(OverlayVertex, r)));
  glGenTextures(1, &o.texture);
  return glGetError() == GL_NO_ERROR;
}

// The sprites stacked in one atlas; a sprite equal to an earlier one (a
// text and its shadow) shares its rows. rowOf receives each sprite's first
// atlas row.
void buildAtlas(const std::vector<CoverageSprite>& sprites, std::vector<std::uint8_t>& atlas, int& width,
                int& height, std::vector<int>& rowOf) {
  width = 1, height = 0;
  for (const CoverageSprite& s : sprites) width = std::max(width, int(s.width));
  rowOf.assign(sprites.size(), -1);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const CoverageSprite& s = sprites[i];
    for (std::size_t j = 0; j < i && rowOf[i] < 0; ++j) {
      const CoverageSprite& t = sprites[j];
      if (t.width == s.width && t.height == s.height &&
          std::memcmp(t.coverage, s.coverage, std::size_t(s.width) * std::size_t(s.height)) == 0)
        rowOf[i] = rowOf[j];
    }
    if (rowOf[i] >= 0) continue;
    rowOf[i] = height;
    height += s.height;
  }
  height = std::max(height, 1);
  atlas.assign(std::size_t(width) * std::size_t(height), 0);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const CoverageSprite& s = sprites[i];
    for (int y = 0; y < s.height; ++y)
      std::memcpy(&atlas[std::size_t(rowOf[i] + y) * std::size_t(width)], s.coverage + std::size_t(y) * std::size_t(s.width),
                  std::size_t(s.width));
  }
}

void uploadAtlas(OverlayPipeline& o, std::vector<std::uint8_t>&& atlas, int width, int height) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, o.texture);
  if (width == o.atlasWidth && height == o.atlasHeight && atlas == o.atlas) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (width == o.atlasWidth && height == o.atlasHeight) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  o.atlasWidth = width, o.atlasHeight = height;
  o.atlas = std::move(atlas);
}

void appendQuad(std::vector<OverlayVertex>& out, const CoverageSprite& s, int atlasRow) {
  const auto x0 = float(s.x), y0 = float(s.y), x1 = float(s.x + s.width), y1 = float(s.y + s.height);
  const auto v0 = float(atlasRow), v1 = float(atlasRow + s.height), u1 = float(s.width);
  const auto r = std::uint8_t(s.colour & 0xFF), g = std::uint8_t(s.colour >> 8 & 0xFF),
             b = std::uint8_t(s.colour >> 16 & 0xFF);
  const OverlayVertex corners[4] = {{x0, y0, 0, v0, r, g, b, 255},
                                    {x1, y0, u1, v0, r, g, b, 255},
                                    {x0, y1, 0, v1, r, g, b, 255},
                                    {x1, y1, u1, v1, r, g, b, 255}};
  for (int i : {0, 1, 2, 2, 1, 3}) out.push_back(corners[i]);
}

// The overlay's own GL state; the pipeline's cache is told so that the next
// draw sets its own again.
void applyOverlayState(RenderCore& core, SurfaceImpl& target) {
  GlStateCache& c = core.pipeline.cache;
  gl_pipeline::bindFramebuffer(core, targetFramebuffer(target));
  c.viewport = {0, 0, GLint(target.desc.width), GLint(target.desc.height)};
  glViewport(0, 0, c.viewport[2], c.viewport[3]);
  glDisable(GL_DEPTH_TEST), c.depthTest = 0;
  glDepthMask(GL_FALSE), c.depthMask = 0;
  glDisable(GL_CULL_FACE), c.cull = 0;
  glEnable(GL_BLEND), c.blend = 1;
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  c.blendSrc = c.blendDst = 0;
  glUseProgram(core.pipeline.overlay.program), core.pipeline.program = 0;
  glBindVertexArray(core.pipeline.overlay.vao), c.vao = core.pipeline.overlay.vao;
}

}  // namespace

namespace gl_pipeline {
void destroyOverlay(OverlayPipeline& o) {
  if (o.vao) glDeleteVertexArrays(1, &o.vao);
  if (o.vbo) glDeleteBuffers(1, &o.vbo);
  if (o.texture) glDeleteTextures(1, &o.texture);
  if (o.program) glDeleteProgram(o.program);
  o = OverlayPipeline{};
}
}  // namespace gl_pipeline

Status RenderSurface::blendCoverage(const std::vector<CoverageSprite>& sprites) {
  if (!impl_) return DDERR_INVALIDPARAMS;
  SurfaceImpl& target = *impl_;
  if (target.kind != SurfaceKind::RenderTarget) return DDERR_UNSUPPORTED;
  if (target.locked) return DDERR_SURFACEBUSY;
  if (sprites.empty()) return S_OK;
  RenderCore& core = *target.core;
  if (!core.windowCurrent() || !core.makeCurrent()) return DDERR_SURFACELOST;
  OverlayPipeline& o = core.pipeline.overlay;
  if (!o.program && !makeOverlay(o)) {
    gl_pipeline::destroyOverlay(o);
    return DDERR_GENERIC;
  }
  std::vector<std::uint8_t> atlas;
  std::vector<int> rowOf;
  int width = 0, height = 0;
  buildAtlas(sprites, atlas, width, height, rowOf);
  std::vector<OverlayVertex> vertices;
  vertices.reserve(sprites.size() * 6);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    if (sprites[i].width > 0 && sprites[i].height > 0) appendQuad(vertices, sprites[i], rowOf[i]);
  }
  applyOverlayState(core, target);
  uploadAtlas(o, std::move(atlas), width, height);
  core.pipeline.cache.textures[0] = o.texture;
  glUniform2f(o.targetSizeLocation, float(target.desc.width), float(target.desc.height));
  glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(OverlayVertex)), vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
  return S_OK;
}

}  // namespace wavenel
