#pragma once
// Which flag is shown and when the next one comes: the rotation list made
// from the user's flag set, the fade around each change, the drop
// sequence, the placement of flag and pole for the view mode, and the
// cloth steps that follow the elapsed time.

#include <array>
#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "flag/cloth_simulation.h"
#include "flag/flag_cloth.h"
#include "flag/vector_math.h"
#include "flag/wind.h"
#include "platform/random.h"
#include "platform/render_types.h"

namespace wavenel {

inline constexpr std::size_t kRotationListSize = 1004;  // two terminating zeros included
inline constexpr const char* kFallbackImage = "Bonus-Strevin.png";
inline constexpr std::int32_t kFarPastMs = 2000000000;

struct FlagRotation {
  std::array<std::int32_t, kRotationListSize> list{};
  std::int32_t position = -1;
  std::uint32_t flagStartTime = 0;  // tick, ms
  std::int32_t elapsed = 0;         // ms
  float fade = 0;                   // 0..1
  bool restartRequest = false, nextRequest = false;
  std::int32_t dropCountdown = -1;  // -1 idle, 399..1 counting, 0 expired, 99999 waiting for the fade
  std::uint32_t lastStepTime = 0;   // tick, ms
  Vector3 placement{-6.8f, -2.5f, 0};  // the flag's origin, world units
  std::string imageName;            // the last picture asked for
  // A switch is spread over the frames that follow it, while the picture
  // is still dark: the picture is found in the switching frame and decoded
  // on a thread of its own while that frame draws, becomes the flag's grid
  // and tiles in the next, and its cloth hangs in the three after that.
  bool showPending = false;
  std::future<std::optional<FlagImage>> pendingImage;  // none inside when the picture could not be read
  std::size_t unreadableInARow = 0;  // pictures skipped since the last one shown

  // The shown flag's id, or 0.
  std::int32_t currentId() const;
  // The start time lies far in the past, so the next advance switches.
  void startFarInPast(std::uint32_t now) { flagStartTime = now - std::uint32_t(kFarPastMs); }
};

// What one advance reads and changes besides the rotation.
struct RotationContext {
  std::uint32_t now = 0;            // tick, ms
  std::int32_t switchDelaySeconds = 18;
  bool randomize = false;
  ViewMode viewMode = ViewMode::Scenic;
  bool leftButtonHeld = false;
  bool debugView = false;
  FlagCloth* flag = nullptr;
  ClothSimulation* cloth = nullptr;
  RenderMatrix* poleMatrix = nullptr;  // the pole frame's matrix, or none
  WindState* wind = nullptr;
  WindInput windInput;
  const TickClock* clock = nullptr;  // for the wind
  RandomSource* random = nullptr;
};

// One frame: fades, switches, drop, wind, placement, cloth steps, vertices.
Status advanceRotation(FlagRotation& r, RotationContext& c);

// The list of the user's flag set (expanded), shuffled when randomize.
void rebuildList(FlagRotation& r, bool randomize, RandomSource& random);
void shuffleList(FlagRotation& r, RandomSource& random);

// Places the flag's origin and the pole's frame for the view mode.
void placeFlag(ViewMode viewMode, float width, float height, float windX, Vector3& origin,
               RenderMatrix* poleMatrix);

}  // namespace wavenel
