#pragma once
// The wind model: once per frame it turns the selected wind mode, the
// elapsed time and the steering pointer into the cloth's wind vector.

#include <cstdint>

#include "flag/vector_math.h"
#include "settings/modes.h"

namespace wavenel {

class ClothSimulation;
class RandomSource;
class TickClock;

struct WindState {
  Vector3 direction{1, 0.1f, 0};        // the wind blows along this (not normalised)
  std::uint32_t directionResetTime = 0;  // tick (ms) after which direction returns to its default
  std::uint32_t period = 10000;          // ms, gust cycle of Gusty and phase length of Hurricane
  WindMode previousMode = WindMode::Gusty;  // of the previous update
  std::uint32_t phase = 0;               // ms into the period at the previous update
  std::int32_t hurricaneState = 0;       // -2, -1, 0, 1 or 2
  std::uint32_t hurricaneStart = 0;      // tick (ms) the current Hurricane phase began
  float hurricaneAmplitude = 0;          // sideways push at the end of the phase
  float hurricaneOffset = 0;             // ms added to the phase's elapsed time
};

// Steering by the pointer while the left button is held, in client pixels.
struct WindSteering {
  bool leftButton = false;
  int pointerX = 0, pointerY = 0;
  int width = 1, height = 1;  // render target
};

struct WindInput {
  WindSteering steering;
  WindMode windMode = WindMode::Gusty;
  ViewMode viewMode = ViewMode::Scenic;  // Macro softens Hurricane, Centered turns the wind
};

// Computes this frame's wind from the clock's now and stores it in cloth.
void updateWind(WindState& wind, ClothSimulation& cloth, const WindInput& input, const TickClock& clock,
                RandomSource& random);

// The process's wind.
WindState& windState();

}  // namespace wavenel
