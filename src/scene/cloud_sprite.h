#pragma once
// The cloud sprites: textured squares in front of the sky backdrop that
// drift left to right and start again on the left once past the view.

#include <array>
#include <cstdint>
#include <string>

#include "flag/vector_math.h"
#include "platform/render_system.h"

namespace wavenel {

inline constexpr int kCloudCount = 6;
inline constexpr float kCloudWrapX = 11;           // world units
inline constexpr std::uint32_t kCloudHeadStartMs = 100000;

// Position, colour and one texture pair: the pre-lit format 0x1E2.
struct CloudVertex {
  float x = 0, y = 0, z = 0;
  std::uint32_t reserved = 0;
  std::uint32_t colour = 0xFFFFFFFF;    // 0xAARRGGBB
  std::uint32_t specular = 0xFF000000;  // 0xAARRGGBB
  float tu = 0, tv = 0;
};
static_assert(sizeof(CloudVertex) == 32);

struct CloudSprite {
  std::array<CloudVertex, 4> vertices{};
  std::array<std::uint16_t, 6> indices{0, 3, 1, 0, 2, 3};
  std::string textureName;  // at most 39 characters
  RenderMatrix world;
  Vector3 start, velocity;  // world units, units per second
  double driftTime = 0;     // seconds
  std::uint32_t lastUpdate = 0;  // tick, ms; 0 until the first update

  Status createCloud(const std::string& name, float width, float height);
  void placeCloud(Vector3 position);
  // Once per frame: the first call only starts the clock (100 s back);
  // renderHeight (pixels) sizes the square.
  void updateCloud(std::uint32_t now, std::uint32_t renderHeight);
  void drawCloud(RenderDevice& device, bool wireframe) const;
  void setHalfSize(float s);
};

// Half the side of a cloud square for a render target of height pixels.
float cloudHalfSize(std::uint32_t height);

// The scene-wide cloud colour (r, g, b), set to the fade every frame.
Vector3& cloudColour();

}  // namespace wavenel
