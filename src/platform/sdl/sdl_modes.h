#pragma once
// Internal to the SDL layer: a display's modes as SDL lists them (sorted
// by size and depth, the highest refresh rate first) and as the display
// layer takes them.

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/graphics_drivers.h"

namespace wavenel {

// SDL's list of the display's modes, in SDL's order.
std::vector<SDL_DisplayMode> sdlModes(int display);
DisplayModeInfo modeOfSdl(const SDL_DisplayMode& mode);
// The modes a display offers: each size and depth once, at its highest
// refresh rate; modes without a size or a pixel format left out.
std::vector<DisplayModeInfo> listedModes(const std::vector<SDL_DisplayMode>& modes);
// The mode of the wanted size and depth: the one of its refresh rate when
// it names one and SDL lists it, else the highest rate.
std::optional<SDL_DisplayMode> bestSdlMode(const std::vector<SDL_DisplayMode>& modes, const DisplayModeInfo& wanted);

}  // namespace wavenel
