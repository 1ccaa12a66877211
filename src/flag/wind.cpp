#include "flag/wind.h"

#include <cmath>

#include "flag/cloth_simulation.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace wavenel {

namespace {

constexpr Vector3 kDefaultDirection{1, 0.1f, 0};
constexpr std::uint32_t kSteeringHold = 14000;  // ms the steered direction outlives the button

bool oddDraw(RandomSource& random) { return (random.next() & 1) != 0; }

Vec3d scaled(double s, Vector3 u) { return {s * u.x, s * u.y, s * u.z}; }

// The pointer's place in the target, 0 to 1 across.
double across(int position, int extent) { return static_cast<double>(position) / (extent > 0 ? extent : 1); }

// A held button points the wind from the pointer and holds it there.
void steerDirection(WindState& w, const WindSteering& s, std::uint32_t now) {
  if (!s.leftButton) return;
  w.direction = {static_cast<float>(across(s.pointerX, s.width) - 0.5), 0.1f,
                 static_cast<float>(across(s.pointerY, s.height) - 0.5)};
  w.directionResetTime = now + kSteeringHold;
}

// Back to the default direction; in the Centered view the wind turns to
// blow the other way at random every 10 to 28 seconds.
void resetDirection(WindState& w, const WindInput& in, std::uint32_t now, RandomSource& random) {
  if (now <= w.directionResetTime) return;
  w.direction = kDefaultDirection;
  if (in.steering.leftButton || in.viewMode != ViewMode::Centered) return;
  double r11 = random.r11();
  double r01 = random.r01();
  w.directionResetTime = static_cast<std::uint32_t>(std::trunc(now + 14000.0 + 4000 * r11 + 10000 * r01));
  w.direction.x = oddDraw(random) ? 1.0f : -1.0f;
}

Vector3 unit(Vector3 v) {
  float l = length(v);
  return l > 0 ? (1 / l) * v : Vector3{};
}

// A Gusty cycle rises from 1.0 to 1.8 in its first 4 s, sinks from 0.9 to
// 0.4 until 8 s, lulls at 0.1 until 9.5 s and blows in random gusts of
// 0.9 to 1.9 to its end.
Vec3d gustyWind(WindState& w, std::uint32_t phase, Vector3 u, RandomSource& random) {
  if (w.previousMode != WindMode::Gusty || phase <= 45) w.period = 11000 + static_cast<std::uint32_t>(std::trunc(4000 * random.r01()));
  double s = 1.4 + 0.5 * random.r11();
  if (phase < 9500) s = 0.1;
  if (phase < 8000) s = 0.4 + 0.000125 * (8000.0 - phase);
  if (phase < 4000) s = 1 + 0.0002 * phase;
  return {s * u.x, s * u.y, s * (u.z + 0.2 * random.r11())};
}

Vec3d blusteryWind(Vector3 u, RandomSource& random) {
  double s = 1 + 0.5 * random.r01();
  return {s * u.x, s * u.y, s * (u.z + 0.3 * random.r11())};
}

// Starts the next Hurricane phase: its length, its sideways amplitude and
// offset, and the phase after it. The Macro view swings less.
void nextHurricanePhase(WindState& w, bool macro, RandomSource& random) {
  auto draw = [&random](double base, double spread) {
    return static_cast<std::uint32_t>(base + std::trunc(spread * random.r01()));
  };
  switch (w.hurricaneState) {
    case 0:
      w.period = draw(1200, 2500), w.hurricaneAmplitude = 0.1f, w.hurricaneOffset = 0;
      w.hurricaneState = oddDraw(random) ? -1 : 2;
      break;
    case -1:
      w.period = draw(1100, 600), w.hurricaneAmplitude = macro ? 2.0f : 4.5f, w.hurricaneOffset = 400;
      w.hurricaneState = 1;
      break;
    case 1:
      w.period = 1000, w.hurricaneAmplitude = macro ? -0.5f : -1.0f, w.hurricaneOffset = 700;
      w.hurricaneState = 0;
      break;
    case 2:
      w.period = draw(1100, 600), w.hurricaneAmplitude = macro ? -0.5f : -1.2f, w.hurricaneOffset = 400;
      w.hurricaneState = -2;
      break;
    default:
      w.period = 1000, w.hurricaneAmplitude = 2.0f, w.hurricaneOffset = 500;
      w.hurricaneState = 0;
      break;
  }
}

// The sideways push ramps through each phase and swings between the two
// sides of the flag.
Vec3d hurricaneWind(WindState& w, const WindInput& in, std::uint32_t now, Vector3 u, RandomSource& random) {
  if (w.previousMode != WindMode::Hurricane || now - w.hurricaneStart > w.period) {
    w.hurricaneStart = now;
    nextHurricanePhase(w, in.viewMode == ViewMode::Macro, random);
  }
  double t = ((now - w.hurricaneStart) + double(w.hurricaneOffset)) / w.period;
  double s = 1.8 + 0.6 * random.r11();
  return {s * u.x, s * u.y, w.hurricaneAmplitude * t};
}

// The mode's wind.
Vec3d modeWind(WindState& w, const WindInput& in, std::uint32_t now, Vector3 u, RandomSource& random) {
  switch (in.windMode) {
    case WindMode::Gusty: return gustyWind(w, w.phase, u, random);
    case WindMode::Blustery: return blusteryWind(u, random);
    case WindMode::Hurricane: return hurricaneWind(w, in, now, u, random);
    default: return scaled(1.1, u);  // Windy, and any unknown mode
  }
}

// Steering: nothing at the centre of the target, stronger toward its edges.
Vec3d steeredWind(const WindSteering& s, Vector3 u) {
  double px = 0.5 - across(s.pointerX, s.width);
  double py = 0.5 - across(s.pointerY, s.height);
  bool outside = px < -1 || px > 1 || py < -1 || py > 1;
  return scaled(outside ? 1.0 : 4 * std::sqrt(px * px + py * py), u);
}

}  // namespace

void updateWind(WindState& wind, ClothSimulation& cloth, const WindInput& input, const TickClock& clock,
                RandomSource& random) {
  const std::uint32_t now = clock.now();
  steerDirection(wind, input.steering, now);
  resetDirection(wind, input, now, random);
  const Vector3 u = unit(wind.direction);
  Vec3d result = modeWind(wind, input, now, u, random);
  if (input.steering.leftButton) result = steeredWind(input.steering, u);
  cloth.wind = result;
  wind.previousMode = input.windMode;
  wind.phase = now % wind.period;
}

}  // namespace wavenel
