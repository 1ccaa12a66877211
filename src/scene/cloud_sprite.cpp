#include "scene/cloud_sprite.h"

#include <cmath>

#include "scene/texture_store.h"

namespace wavenel {
namespace {

constexpr std::size_t kCloudNameChars = 39;

RenderMatrix translation(Vector3 p) {
  RenderMatrix m;
  m.m[3][0] = p.x, m.m[3][1] = p.y, m.m[3][2] = p.z;
  return m;
}

std::uint32_t channel(float c) { return std::uint32_t(std::trunc(255 * std::clamp(c, 0.0f, 1.0f))); }

}  // namespace

Vector3& cloudColour() {
  static Vector3 colour{1, 1, 1};
  return colour;
}

float cloudHalfSize(std::uint32_t h) {
  if (h > 600) return 1.0f;
  if (h > 480) return 1.5f;
  if (h > 256) return 2.0f;
  return 2.5f;
}

void CloudSprite::setHalfSize(float s) {
  const float corners[4][2] = {{-s, -s}, {s, -s}, {-s, s}, {s, s}};
  for (int i = 0; i < 4; ++i) vertices[std::size_t(i)].x = corners[i][0], vertices[std::size_t(i)].y = corners[i][1];
}

Status CloudSprite::createCloud(const std::string& name, float width, float height) {
  textureName = name.substr(0, kCloudNameChars);
  const float w = width / 2, h = height / 2;
  const float table[4][4] = {{-w, -h, 0, 0}, {w, -h, 1, 0}, {-w, h, 0, 1}, {w, h, 1, 1}};
  for (int i = 0; i < 4; ++i)
    vertices[std::size_t(i)] = {table[i][0], table[i][1], 0, 0, 0xFFFFFFFF, 0xFF000000, table[i][2], table[i][3]};
  world = RenderMatrix{};
  start = velocity = {};
  driftTime = 0;
  lastUpdate = 0;
  return S_OK;
}

void CloudSprite::placeCloud(Vector3 position) {
  start = position;
  world = translation(position);
}

void CloudSprite::updateCloud(std::uint32_t now, std::uint32_t renderHeight) {
  if (lastUpdate == 0) {
    lastUpdate = now - kCloudHeadStartMs;
    return;
  }
  setHalfSize(cloudHalfSize(renderHeight));
  driftTime += (now - lastUpdate) * 0.001;
  const double x = start.x + velocity.x * driftTime;
  if (x >= kCloudWrapX) {
    world = translation(start);
    driftTime = 0;
  } else {
    const auto t = float(driftTime);
    world = translation(start + t * velocity);
  }
  lastUpdate = now;
}

void CloudSprite::drawCloud(RenderDevice& device, bool wireframe) const {
  if (wireframe) return;
  RenderMatrix saved;
  device.getTransform(TransformState::World, saved);
  device.setTransform(TransformState::World, multiply(world, saved));
  if (RenderSurface texture = textureStore().getTexture(textureName)) {
    device.setTexture(0, texture);
    const Vector3 c = cloudColour();
    const std::uint32_t colour = 0xFF000000u | channel(c.x) << 16 | channel(c.y) << 8 | channel(c.z);
    std::array<CloudVertex, 4> v = vertices;
    for (CloudVertex& corner : v) corner.colour = colour;
    device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_LVERTEX, v.data(), 4, indices.data(), 6,
                                D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
  }
  device.setTexture(0, RenderSurface{});
  device.setTransform(TransformState::World, saved);
}

}  // namespace wavenel
