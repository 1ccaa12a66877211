// The flag model's process-wide state: the one cloth, the wind and the
// diagonal pattern of new grids.

#include "flag/cloth_mesh.h"
#include "flag/cloth_simulation.h"
#include "flag/wind.h"

namespace wavenel {

ClothSimulation& clothSimulation() {
  static ClothSimulation cloth;
  return cloth;
}

WindState& windState() {
  static WindState wind;
  return wind;
}

}  // namespace wavenel
