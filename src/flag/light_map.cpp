// The flag object's second texture stage: the computed light map, or a
// loaded picture (the spectrum) in its place.

#include <algorithm>
#include <cmath>

#include "flag/flag_cloth.h"
#include "flag/flag_image.h"

namespace wavenel {

std::vector<std::uint32_t> computeLightMap(Vector3 light) {
  std::vector<std::uint32_t> map(static_cast<std::size_t>(kLightMapSize) * kLightMapSize);
  for (int y = 0; y < kLightMapSize; ++y) {
    for (int x = 0; x < kLightMapSize; ++x) {
      // The texel is looked up by a vertex normal (d, c, ...), both -1 to 1.
      const double c = -1 + y * (2.0 / 255), d = -1 + x * (2.0 / 255), g = c * c + d * d;
      double value;
      if (g <= 1) {
        // On the unit hemisphere that faces -z.
        const double nz = -std::sqrt(1 - g);
        value = 255 * (0.8 - (d * light.x + c * light.y + nz * light.z));
      } else {
        // Beyond the rim: the direction in the plane only.
        value = 255 * (0.8 - (d * light.x + c * light.y) / std::sqrt(g));
      }
      const auto v = static_cast<std::uint32_t>(std::clamp(std::trunc(value), 0.0, 255.0));
      map[static_cast<std::size_t>(y) * kLightMapSize + x] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  return map;
}

void FlagCloth::setLightMap(bool on) {
  lightMapMode = on;
  spectrumMapMode = false;
  ++textureGeneration;  // the light-map texture is made again from the new pixels
  if (on) {
    lightMapPixels = computeLightMap(lightDirection);
  } else {
    lightMapPixels.clear();
  }
}

void FlagCloth::setSpectrumMap(bool on) {
  if (on != spectrumMapMode) {
    if (on) {
      loadSecondMap("Spectrum.png");
    } else {
      loadSecondMap(std::nullopt);
    }
  }
  spectrumMapMode = on;  // also when the load failed
}

bool FlagCloth::loadSecondMap(const std::optional<std::string>& name) {
  if (!name) {
    lightMapMode = spectrumMapMode = false;
    releaseSecondMap();
    return true;
  }
  std::optional<FlagImage> picture = decodeFlagImage(*name);
  if (!picture) return false;
  releaseSecondMap();
  lightMapMode = false;
  // The map is looked up by normal over 256 x 256 texels; other sizes are
  // resampled to it.
  if (picture->width == kLightMapSize && picture->height == kLightMapSize) {
    lightMapPixels = std::move(picture->pixels);
  } else {
    lightMapPixels = resampleNearest(*picture, kLightMapSize, kLightMapSize);
  }
  return true;
}

void FlagCloth::releaseSecondMap() {
  lightMapPixels.clear();
  ++textureGeneration;
}

}  // namespace wavenel
