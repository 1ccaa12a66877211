#include "scene/view_framing.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "scene/flag_saver_app.h"

namespace wavenel {
namespace {

enum class Framing {
  WholePicture,  // the 4:3 picture fits inside
  FullWidth,     // the 4:3 picture's width fills the target's
};

struct ViewFraming {
  Framing framing;
  // The least of the 4:3 picture's height a filled width may show: a wider
  // target shows sky beside the flag instead of cutting off its foot.
  float least;
  // How far below the 4:3 picture's bottom the view may reach, in its
  // half heights: the pole ends a little further down.
  float lowest;
};

constexpr float kNoLimit = 1e9f;
// By the view's value; the manual placement and any other value as Scenic.
constexpr ViewFraming kFramings[] = {
    {Framing::WholePicture, 1, 0.25f},     // ViewMode::Scenic
    {Framing::FullWidth, 0.9f, kNoLimit},  // ViewMode::CloseUp
    {Framing::FullWidth, 0.9f, kNoLimit},  // ViewMode::Macro
    {Framing::WholePicture, 1, 0.25f},     // ViewMode::Centered
};
static_assert(std::size(kFramings) == std::size(kViewModes), "a framing for each view");

const ViewFraming& framingOf(ViewMode viewMode) {
  const ModeRow<ViewMode>* row = findMode(kViewModes, viewMode);
  return kFramings[row ? static_cast<std::size_t>(row->mode) : 0];
}

}  // namespace

ViewShape viewShape(std::uint32_t width, std::uint32_t height, ViewMode viewMode) {
  const float aspect = width && height ? float(height) / float(width) : kViewAspect;
  // The view's height against the 4:3 picture's: a target narrower than
  // 4:3, or any in a view that fills the width, keeps the 4:3 width.
  const ViewFraming& f = framingOf(viewMode);
  const float taller = aspect / kViewAspect;
  const float scale = f.framing == Framing::FullWidth || taller > 1 ? std::max(taller, std::min(f.least, 1.0f)) : 1;
  // At scale 1 the very field of view of the 4:3 layout, bit for bit.
  const float fov = scale == 1 ? kFieldOfView : 2 * std::atan(scale * std::tan(kFieldOfView / 2));
  // In the 4:3 picture's half heights the view spans bottom ... bottom +
  // 2 scale; what the limit keeps from below goes on top.
  const float bottom = -std::min(scale, 1 + f.lowest);
  const float shift = bottom == -scale ? 0 : -(bottom / scale + 1);
  // The backdrop's half width is distance x backdropFov: as large against
  // the view's farthest edge from the middle as at 4:3.
  const float reach = std::max(scale, bottom + 2 * scale);
  return ViewShape{fov, aspect, shift, kFieldOfView * kViewAspect * reach / aspect};
}

bool backdropMagnified(float fieldOfView, std::uint32_t targetHeight, float backdropWidth, float backdropHeight,
                       int imageWidth, int imageHeight, float depth) {
  if (targetHeight == 0 || backdropWidth <= 0 || backdropHeight <= 0 || imageWidth <= 0 || imageHeight <= 0 ||
      depth <= 0)
    return false;
  const float unitsPerPixel = 2 * depth * std::tan(fieldOfView / 2) / float(targetHeight);
  const float texels = unitsPerPixel * std::max(float(imageWidth) / backdropWidth, float(imageHeight) / backdropHeight);
  // A margin for the rasterizer's estimate of the texel footprint: near one
  // texel per pixel some pixels could still count as minified.
  return texels <= 0.95f;
}

}  // namespace wavenel

