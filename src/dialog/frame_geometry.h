#pragma once
// Where the frame goes and how its background covers it, in pixels.

#include <utility>

namespace wavenel {

struct Extent {
  int width = 0, height = 0;
};
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

// How many times the background picture is doubled (both sides) so that
// it covers the window: 1, 2, 4, ... up to 64; 1 for an empty picture.
int backgroundScale(Extent picture, Extent window);

// The frame's top-left corner: centred on the screen, then moved right
// or down to the work area's edge where it would start outside it, or
// left or up where it would end outside it.
std::pair<int, int> framePosition(Box screen, Box work, Extent frame);

}  // namespace wavenel
