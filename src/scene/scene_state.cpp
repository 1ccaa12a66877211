#include "scene/scene_state.h"

namespace wavenel {
namespace {

Material sceneMaterial(const SceneState& s, bool wireframe, float specularScale) {
  const float f = s.fade, k = s.specularFactor * f * specularScale;
  Material m;
  m.diffuse = {s.materialColour.x * f, s.materialColour.y * f, s.materialColour.z * f, s.diffuseAlpha};
  m.ambient = wireframe ? ColorValue{0, f, 0, 1} : ColorValue{f, f, f, 1};
  m.specular = wireframe ? ColorValue{0, k, k, 1} : ColorValue{k, k, k, 1};
  return m;
}

}  // namespace

SceneState& sceneState() {
  static SceneState state;
  return state;
}

Material clothMaterial(const SceneState& s, bool wireframe) { return sceneMaterial(s, wireframe, 0.1f); }

Material meshMaterial(const SceneState& s, bool wireframe) { return sceneMaterial(s, wireframe, 1.0f); }

}  // namespace wavenel
