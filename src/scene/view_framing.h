#pragma once
// How much of the scene a render target of any shape shows. The scene is
// laid out for a 4:3 picture; the other shapes show that picture whole
// with more sky beside it (wider) or above and below it (narrower; the
// pole's foot stays below the bottom edge, so on a tall target most of
// the sky goes above). The close views fill the width as at 4:3 instead,
// so that a wide screen shows the flag as large as a 4:3 one, cropping
// above and below at most a tenth of the 4:3 height; a still wider screen
// shows sky beside the flag.

#include <cstdint>

#include "settings/modes.h"

namespace wavenel {

struct ViewShape {
  float fieldOfView;  // vertical, radians
  float aspect;       // height / width of the render target
  float shift;        // added to the projected height (-1 bottom to 1 top); below 0 it lowers the picture
  float backdropFov;  // the backdrop's size argument, which keeps its 4:3 margin
};

// The shape for a render target of width x height pixels (0 x 0 counts as
// 4:3) in the view; the manual placement frames as Scenic.
ViewShape viewShape(std::uint32_t width, std::uint32_t height, ViewMode viewMode);

// Whether a picture of imageWidth x imageHeight texels laid over a backdrop
// of backdropWidth x backdropHeight world units, facing the eye at depth
// world units, shows no more than one texel per pixel of a target
// targetHeight pixels high under fieldOfView (vertical, radians): the
// picture is then magnified all over the target and its minification
// filter is never used.
bool backdropMagnified(float fieldOfView, std::uint32_t targetHeight, float backdropWidth, float backdropHeight,
                       int imageWidth, int imageHeight, float depth);

}  // namespace wavenel
