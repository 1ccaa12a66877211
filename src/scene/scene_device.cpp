#include "scene/scene_device.h"

namespace wavenel {

SceneDevice& sceneDevice() {
  static SceneDevice device;
  return device;
}

}  // namespace wavenel
