// The scene's part of the keyboard commands: wireframe, drop and next, and
// the tuning keys for colours, light, placement, wind and the flag's modes.

#include <algorithm>

#include "flag/cloth_mesh.h"
#include "scene/flag_saver_app.h"
#include "scene/scene_state.h"

namespace wavenel {
namespace {

constexpr float kLevelStep = 1.0f / 64;  // colours and the specular factor, kept in [0, 1]
constexpr float kMoveStep = 0.15f;        // positions and wind, not clamped

void stepLevel(float& v, float sign) { v = std::clamp(v + sign * kLevelStep, 0.0f, 1.0f); }

void stepColour(Vector3& c, Part part, float sign) {
  if (part == Part::Red || part == Part::All) stepLevel(c.x, sign);
  if (part == Part::Green || part == Part::All) stepLevel(c.y, sign);
  if (part == Part::Blue || part == Part::All) stepLevel(c.z, sign);
}

float& component(Vector3& v, Part part) { return part == Part::X ? v.x : part == Part::Y ? v.y : v.z; }

// Above 180 becomes -180, below -180 becomes 180.
void stepAngle(float& a, float sign) {
  a += sign;
  if (a > 180) a = -180;
  if (a < -180) a = 180;
}

}  // namespace

bool FlagSaverApp::handleSceneCommand(const CommandRow& c) {
  if (c.scene == SceneAction::None) return false;
  switch (c.scene) {
    case SceneAction::ClearCounter: sceneState().clearCounter = 3; break;
    case SceneAction::Drop: clothSimulation().dropped = true; break;
    case SceneAction::Next: rotation_.nextRequest = true; break;
    default:
      if (c.step != 0) stepSceneValue(c);
      else switchSceneMode(c.scene);
      break;
  }
  return true;
}

void FlagSaverApp::stepSceneValue(const CommandRow& c) {
  SceneState& s = sceneState();
  FlagCloth& flag = flagCloth();
  const float sign = c.step;
  switch (c.scene) {
    case SceneAction::Ambient: stepColour(s.ambientBrightness, c.part, sign); break;
    case SceneAction::Material: stepColour(s.materialColour, c.part, sign); break;
    case SceneAction::Specular: stepLevel(s.specularFactor, sign); break;
    case SceneAction::LightAngleA:
    case SceneAction::LightAngleB:
      stepAngle(c.scene == SceneAction::LightAngleA ? s.lightAngleA : s.lightAngleB, sign);
      setLightDirection();
      break;
    case SceneAction::MoveFlag: component(rotation_.placement, c.part) += sign * kMoveStep; break;
    case SceneAction::MoveWind: component(windState().direction, c.part) += sign * kMoveStep; break;
    case SceneAction::Subdivision: flag.setSubdivision(flag.mesh.level + c.step); break;
    default: break;
  }
}

void FlagSaverApp::switchSceneMode(SceneAction action) {
  SceneState& s = sceneState();
  FlagCloth& flag = flagCloth();
  switch (action) {
    case SceneAction::TrianglePattern:
      flag.trianglePattern = flag.trianglePattern >= 3 ? 0 : flag.trianglePattern + 1;
      flag.setSubdivision(flag.mesh.level);
      break;
    case SceneAction::Shade: s.shadeSelector = s.shadeSelector >= 2 ? 0 : s.shadeSelector + 1; break;
    case SceneAction::Translucent: s.flagTranslucent = !s.flagTranslucent; break;
    case SceneAction::Normals: flag.normalsDisplay = flag.normalsDisplay == 0.0f ? 1.0f : 0.0f; break;
    case SceneAction::MeshNormals: flag.meshNormalMode = !flag.meshNormalMode; break;
    case SceneAction::SpectrumMap: flag.setSpectrumMap(!flag.spectrumMapMode); break;
    case SceneAction::LightMap: flag.setLightMap(!flag.lightMapMode); break;
    case SceneAction::Strips: flag.setStrips(!flag.tiles.stripsMode); break;
    case SceneAction::DebugView: s.debugView = !s.debugView; break;
    default: break;
  }
}

}  // namespace wavenel
