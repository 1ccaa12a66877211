#include "dialog/frame_geometry.h"

namespace wavenel {
namespace {

int placeInside(int centred, int low, int high, int extent) {
  if (centred < low) return low;
  if (centred + extent > high) return high - extent;
  return centred;
}

}  // namespace

int backgroundScale(Extent picture, Extent window) {
  if (picture.width <= 0 || picture.height <= 0) return 1;
  int scale = 1;
  while ((picture.width * scale < window.width || picture.height * scale < window.height) && scale < 64) scale *= 2;
  return scale;
}

std::pair<int, int> framePosition(Box screen, Box work, Extent frame) {
  // The centre pixel: of an even extent, the first of the middle two.
  const int centreX = (2 * screen.left + screen.width - 1) / 2, centreY = (2 * screen.top + screen.height - 1) / 2;
  return {placeInside(centreX - frame.width / 2, work.left, work.left + work.width, frame.width),
          placeInside(centreY - frame.height / 2, work.top, work.top + work.height, frame.height)};
}

}  // namespace wavenel
