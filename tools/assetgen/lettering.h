#pragma once
// A small geometric stroke alphabet, enough for the product's name.

#include <string_view>

#include "assetgen/canvas.h"

namespace assetgen {

// Width of text in ems (em = the cap height / 0.72).
float textWidth(std::string_view text);
// Signed distance, in ems, from (x, y) (ems, y up, baseline 0) to the
// outline of text drawn with strokes weight ems wide.
float textDistance(std::string_view text, float x, float y, float weight);

}  // namespace assetgen
