#pragma once
// Internal to the SDL layer: X windows that belong to other programs and
// can go at any moment. Xlib's default error handler would end the process
// on the first request naming a window that has gone, so a counting one
// stands in.

#include <cstdint>

struct SDL_Window;
// Xlib last: its macros (None, Status, Bool) clash with other headers.
#include <X11/Xlib.h>

namespace wavenel {

// From now on X errors are counted instead of ending the process.
void keepXErrorsNonFatal();

// Places an SDL window of ours at the screen's origin with this size,
// through X itself (SDL keeps a full-screen window's size as it thinks
// the window manager made it).
void coverScreen(SDL_Window* window, int width, int height);

// The size of window id, or false when there is no such window.
bool xWindowSize(Display* display, std::uint64_t id, int& width, int& height);

}  // namespace wavenel
