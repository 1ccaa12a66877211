#include "flag/device_records.h"

#include <cmath>
#include <limits>

namespace wavenel {

void initViewport(Viewport2& viewport, std::uint32_t width, std::uint32_t height) {
  viewport = Viewport2{};
  viewport.size = 44;
  viewport.width = width;
  viewport.height = height;
  viewport.clipX = -1;
  viewport.clipY = 1;
  viewport.clipWidth = 2;
  viewport.clipHeight = 2;
  viewport.minZ = 0;
  viewport.maxZ = 1;
}

void initLight(Light2& light, std::uint32_t type, float x, float y, float z) {
  light = Light2{};
  light.size = 76;
  light.type = type;
  light.color = {0, 0, 0, 1};
  light.position = {x, y, z};
  light.direction = {x, y, z};
  // The square root of the largest float: as far as a light can reach.
  light.range = std::sqrt(std::numeric_limits<float>::max());
  light.attenuation0 = 1;
}

}  // namespace wavenel
