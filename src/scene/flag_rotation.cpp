#include "scene/flag_rotation.h"

#include <algorithm>
#include <cmath>

#include "library/flag_catalog.h"
#include "platform/clock.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

constexpr std::int32_t kFadeInMs = 4000;
constexpr std::int32_t kFadeOutMs = 2000;
constexpr std::int32_t kDropFrames = 399;
constexpr std::int32_t kDropWaiting = 99999;
constexpr std::int32_t kMinSwitchDelaySeconds = 2;
// Settling steps per frame while a new flag's cloth hangs (three frames).
constexpr int kHangStepsPerFrame = 60;

void switchFlag(FlagRotation& r, RotationContext& c) {
  r.position += 1;
  if (r.position < 0 || std::size_t(r.position) >= r.list.size() || r.list[std::size_t(r.position)] == 0) {
    r.position = 0;
    rebuildList(r, c.randomize, *c.random);
  }
  // A dropped cloth is laid out anew with the new picture, in the next frame.
  if (c.cloth->dropped) {
    c.cloth->dropped = false;
    r.dropCountdown = -1;
  }
  const CatalogRecord* record = findRecord(r.list[std::size_t(r.position)]);
  r.imageName = record ? record->imageName : kFallbackImage;
  r.pendingImage = decodeFlagImageAway(r.imageName);
  r.showPending = true;
  r.flagStartTime = c.now;
  r.elapsed = 0;
}

void updateFade(FlagRotation& r, std::int32_t delay) {
  const std::int32_t t = delay - kFadeOutMs;
  if (r.elapsed < kFadeInMs) r.fade = std::min(1.0f, float(r.elapsed) * 0.00025f);
  if (r.elapsed > t) r.fade = std::max(0.0f, std::min(r.fade, 1.0f - float(r.elapsed - t) * 0.0005f));
  if (r.elapsed > kFadeInMs && r.elapsed < t) r.fade = 1;
}

// A dropped flag falls for 400 frames, fades out, and hangs again.
void dropSequence(FlagRotation& r, RotationContext& c) {
  if (!c.cloth->dropped) {
    r.dropCountdown = -1;
    return;
  }
  if (r.dropCountdown == -1) {
    r.dropCountdown = kDropFrames;
    return;
  }
  if (r.dropCountdown > 0 && r.dropCountdown != kDropWaiting) {
    --r.dropCountdown;
    return;
  }
  if (r.dropCountdown == 0) {
    r.nextRequest = true;
    r.dropCountdown = kDropWaiting;
  }
  if (r.fade < 0.1f) {
    r.fade = 0;
    c.cloth->dropped = false;
    c.cloth->startHanging();
    r.flagStartTime = c.now;
    r.dropCountdown = -1;
  }
}

RenderMatrix poleMatrixFor(ViewMode viewMode) {
  RenderMatrix m;
  if (viewMode == ViewMode::Scenic) m.m[3][2] = -0.02f;
  if (viewMode == ViewMode::Centered) {
    m.m[0][0] = m.m[1][1] = 1.8f;
    m.m[3][0] = 11.52f, m.m[3][1] = -1.8f, m.m[3][2] = 7.64f;
  }
  return m;
}

}  // namespace

std::int32_t FlagRotation::currentId() const {
  return position >= 0 && std::size_t(position) < list.size() ? list[std::size_t(position)] : 0;
}

void shuffleList(FlagRotation& r, RandomSource& random) {
  const auto end = std::find(r.list.begin(), r.list.end(), 0);
  const auto n = std::int32_t(end - r.list.begin());
  if (n < 2) return;
  const std::int32_t a = n - 1;
  auto draw = [&] { return std::int32_t(std::trunc(float(random.next()) / 32767.0f * float(a))); };
  // Every partner comes from the whole list, not only the unshuffled part.
  for (std::int32_t i = a; i >= 1; --i) std::swap(r.list[std::size_t(i)], r.list[std::size_t(draw())]);
  std::swap(r.list[0], r.list[std::size_t(draw())]);
}

void rebuildList(FlagRotation& r, bool randomize, RandomSource& random) {
  r.list.fill(0);
  expand(catalog().flagSet, r.list);
  if (randomize) shuffleList(r, random);
}

void placeFlag(ViewMode viewMode, float w, float h, float windX, Vector3& o, RenderMatrix* pole) {
  const float a = std::asin(0.46525f);
  switch (viewMode) {
    case ViewMode::Scenic: o = {-5.76f, h == 8 ? -3.6f : -1.71f, -0.84f}; break;
    case ViewMode::CloseUp: o = {-0.5f - 0.5f * w, 0.8f - 0.5f * h, -0.25f * h / a}; break;
    case ViewMode::Macro: o = {-0.5263158f * w, 0.8f - 0.5f * h, -0.5f * h * (h == 6 ? 1.0f : 0.75f) / a}; break;
    case ViewMode::Centered: {
      // x eases toward c, so the flag drifts a little with the wind.
      if (o.x < -0.5f) o.x = 0;
      const float c = windX > 0 ? 0.22f : -0.1f;
      o = {0.2f * (4 * o.x + c), h == 8 ? -1.71f : 0.0f, 7.66f};
      break;
    }
    default: break;  // manual placement keeps what the position keys left
  }
  const bool chosen = findMode(kViewModes, viewMode) != nullptr;
  if (pole) *pole = poleMatrixFor(chosen ? viewMode : ViewMode::Manual);
}

Status advanceRotation(FlagRotation& r, RotationContext& c) {
  // A delay under 2 s would leave no time for the fade out and switch to a
  // new picture (decoded anew) every frame; it counts as 2 s.
  const std::int32_t delay = std::max(c.switchDelaySeconds, kMinSwitchDelaySeconds) * 1000;
  // Holding the button keeps the flag fully shown.
  r.elapsed = std::int32_t(c.now - r.flagStartTime);
  if (c.leftButtonHeld) {
    r.flagStartTime = c.now - std::uint32_t(kFadeInMs);
    r.elapsed = kFadeInMs + 1;
  }
  // A restart begins the list again; Next skips to the fade out.
  if (r.restartRequest) {
    r.elapsed = kFarPastMs;
    r.position = -1;
    r.fade = 0;
    r.restartRequest = false;
    rebuildList(r, c.randomize, *c.random);
  }
  if (r.nextRequest) {
    r.nextRequest = false;
    r.flagStartTime = c.now - std::uint32_t(delay - kFadeOutMs);
  }
  const bool switching = r.fade == 0 && r.elapsed > delay;
  if (switching) switchFlag(r, c);
  updateFade(r, delay);
  dropSequence(r, c);
  if (c.wind && c.clock) updateWind(*c.wind, *c.cloth, c.windInput, *c.clock, *c.random);
  placeFlag(c.viewMode, c.flag->worldWidth(), c.flag->worldHeight(), c.wind ? c.wind->direction.x : 1.0f, r.placement,
            c.poleMatrix);
  c.flag->mesh.origin = r.placement;
  // A new picture hangs its cloth first; then the cloth steps with the time.
  const int steps = clothStepsFor(c.now - r.lastStepTime, c.debugView);
  r.lastStepTime = c.now;
  if (r.showPending) {
    // The frame after the switch: the grid may change the cloth's
    // columns, so the cloth is laid out after it.
    if (!switching) {
      std::optional<FlagImage> image = r.pendingImage.valid() ? r.pendingImage.get() : std::nullopt;
      const auto listed = std::size_t(std::find(r.list.begin(), r.list.end(), 0) - r.list.begin());
      const bool photo = r.list[std::size_t(r.position)] >= kFirstPhotoId;
      if (!image && photo && ++r.unreadableInARow < listed) {
        // A picture that cannot be shown gives its turn to the next one
        // (found now, shown in the next frame); a list of nothing else
        // leaves the pole bare until the next turn tries again.
        switchFlag(r, c);
        return c.flag->updateClothVertices();
      }
      r.unreadableInARow = 0;
      if (image) c.flag->showImage(r.imageName, std::move(*image));
      r.showPending = false;
      c.cloth->startHanging();
    }
  } else if (c.cloth->hanging()) {
    c.cloth->continueHanging(kHangStepsPerFrame);
  } else {
    for (int i = 0; i < steps; ++i) c.cloth->stepCloth();
  }
  // The cloth's new shape into the flag's vertices.
  return c.flag->updateClothVertices();
}

}  // namespace wavenel
