#pragma once
// The scene's parameters that the developer commands change at run time,
// and the material every lit draw derives from them and the fade.

#include "flag/vector_math.h"
#include "platform/render_types.h"

namespace wavenel {

struct SceneState {
  Vector3 ambientBrightness{1, 1, 1};  // 0..1 per channel; the ambient light is 200 x this
  Vector3 materialColour{0.5f, 0.5f, 0.5f};
  float diffuseAlpha = 1.0f;
  bool flagTranslucent = true;  // the flag is drawn with diffuse alpha 0.93
  float specularFactor = 0.7f;  // 0..1
  float lightAngleA = -50, lightAngleB = -40;  // degrees
  int shadeSelector = 0;  // 0 Gouraud, 1 Phong, 2 flat
  bool debugView = false;
  int clearCounter = 0;  // frames in which the render target is cleared too
  float fade = 0;        // the rotation's fade, 0..1
};

// The process's scene state.
SceneState& sceneState();

// The flag object's material: specular scaled by 0.1; green lines in wireframe.
Material clothMaterial(const SceneState& s, bool wireframe);
// The mesh's material (the pole): the same without the 0.1.
Material meshMaterial(const SceneState& s, bool wireframe);

}  // namespace wavenel
