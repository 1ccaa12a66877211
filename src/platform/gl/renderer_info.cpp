#include "platform/gl/gl_api.h"

namespace wavenel {

void readRendererInfo(RendererInfo& info) {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  info.renderer = name ? name : "";
  info.hardware = !isSoftwareRendererName(info.renderer);
  info.s3tc = hasGlExtension("GL_EXT_texture_compression_s3tc");
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &info.maxTextureUnits);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
}

}  // namespace wavenel
