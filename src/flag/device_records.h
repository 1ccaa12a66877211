#pragma once
// Initialisers of the render device's description records with the fields
// every caller needs. (Surface descriptions come from the render layer's
// own makeSurfaceDesc.)

#include <cstdint>

#include "platform/render_types.h"

namespace wavenel {

// A viewport of width x height pixels over the whole clip volume
// (x -1 to 1, y 1 down to -1, z 0 to 1).
void initViewport(Viewport2& viewport, std::uint32_t width, std::uint32_t height);

// A light of type (D3DLIGHT_*) at and toward (x, y, z), black with alpha 1
// (the caller sets the colour), unlimited range, constant attenuation 1.
void initLight(Light2& light, std::uint32_t type, float x, float y, float z);

}  // namespace wavenel
