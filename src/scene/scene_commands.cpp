// The scene's part of the keyboard commands: wireframe, drop and next, and
// the tuning keys for colours, light, placement, wind and the flag's modes.

#include <algorithm>

#include "flag/cloth_mesh.h"
#include "scene/flag_saver_app.h"
#include "scene/scene_state.h"
#include "shell/shell_commands.h"

namespace wavenel {
namespace {

constexpr float kLevelStep = 1.0f / 64;  // colours and the specular factor, kept in [0, 1]
constexpr float kMoveStep = 0.15f;        // positions and wind, not clamped

void stepLevel(float& v, float sign) { v = std::clamp(v + sign * kLevelStep, 0.0f, 1.0f); }

void stepColour(Vector3& c, int channel, float sign) {
  if (channel == 0 || channel == 3) stepLevel(c.x, sign);
  if (channel == 1 || channel == 3) stepLevel(c.y, sign);
  if (channel == 2 || channel == 3) stepLevel(c.z, sign);
}

// Above 180 becomes -180, below -180 becomes 180.
void stepAngle(float& a, float sign) {
  a += sign;
  if (a > 180) a = -180;
  if (a < -180) a = 180;
}

}  // namespace

bool FlagSaverApp::handleSceneCommand(std::uint16_t id) {
  switch (id) {
    case kCmdWireframe: sceneState().clearCounter = 3; return true;
    case kCmdDrop: clothSimulation().dropped = true; return true;
    case kCmdNext: rotation_.nextRequest = true; return true;
    default: break;
  }
  return tuningColourCommand(id) || tuningPlacementCommand(id) || tuningFlagCommand(id);
}

bool FlagSaverApp::tuningColourCommand(std::uint16_t id) {
  SceneState& s = sceneState();
  if (id >= 40076 && id <= 40081) stepColour(s.ambientBrightness, (id - 40076) % 3, id < 40079 ? 1 : -1);
  else if (id == 40090 || id == 40091) stepColour(s.ambientBrightness, 3, id == 40090 ? 1 : -1);
  else if (id >= 40082 && id <= 40087) stepColour(s.materialColour, (id - 40082) % 3, id < 40085 ? 1 : -1);
  else if (id == 40088 || id == 40089) stepColour(s.materialColour, 3, id == 40088 ? 1 : -1);
  else if (id == 40092 || id == 40093) stepLevel(s.specularFactor, id == 40092 ? 1 : -1);
  else if (id >= 40100 && id <= 40103) {
    stepAngle(id < 40102 ? s.lightAngleA : s.lightAngleB, id % 2 == 0 ? 1 : -1);
    setLightDirection();
  } else {
    return false;
  }
  return true;
}

bool FlagSaverApp::tuningPlacementCommand(std::uint16_t id) {
  Vector3& o = rotation_.placement;
  Vector3& wind = windState().direction;
  switch (id) {
    case 40096: o.x += kMoveStep; break;
    case 40097: o.x -= kMoveStep; break;
    case 40098: o.y += kMoveStep; break;
    case 40099: o.y -= kMoveStep; break;
    case 40094: o.z += kMoveStep; break;
    case 40095: o.z -= kMoveStep; break;
    case 40107: wind.y += kMoveStep; break;
    case 40108: wind.y -= kMoveStep; break;
    case 40109: wind.z += kMoveStep; break;
    case 40110: wind.z -= kMoveStep; break;
    default: return false;
  }
  return true;
}

bool FlagSaverApp::tuningFlagCommand(std::uint16_t id) {
  SceneState& s = sceneState();
  FlagCloth& flag = flagCloth();
  switch (id) {
    case 40104:
      trianglePattern() = trianglePattern() >= 3 ? 0 : trianglePattern() + 1;
      flag.setSubdivision(flag.mesh.level);
      break;
    case 40114: flag.setSubdivision(flag.mesh.level + 1); break;
    case 40115: flag.setSubdivision(flag.mesh.level - 1); break;
    case 40045: s.shadeSelector = s.shadeSelector >= 2 ? 0 : s.shadeSelector + 1; break;
    case 40105: s.flagTranslucent = !s.flagTranslucent; break;
    case 40111:
    case 40112: flag.normalsDisplay = flag.normalsDisplay == 0.0f ? 1.0f : 0.0f; break;
    case 40113: flag.meshNormalMode = !flag.meshNormalMode; break;
    case 40118: flag.setSpectrumMap(!flag.spectrumMapMode); break;
    case 40046: flag.setLightMap(!flag.lightMapMode); break;
    case 40122: flag.setStrips(!flag.tiles.stripsMode); break;
    case 40047: s.debugView = !s.debugView; break;
    default: return false;
  }
  return true;
}

}  // namespace wavenel
