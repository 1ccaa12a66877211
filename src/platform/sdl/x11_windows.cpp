#include "platform/sdl/x11_windows.h"

#include <memory>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/foreground_window.h"
// After Xlib (x11_windows.h): XA_WINDOW.
#include <X11/Xatom.h>

namespace wavenel {
namespace {

int gXErrors = 0;
int countXError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

}  // namespace

void keepXErrorsNonFatal() { XSetErrorHandler(countXError); }

bool xWindowSize(Display* display, std::uint64_t id, int& width, int& height) {
  auto previous = XSetErrorHandler(countXError);
  const int errors = gXErrors;
  XWindowAttributes attributes;
  bool exists = XGetWindowAttributes(display, static_cast<Window>(id), &attributes) != 0;
  XSync(display, False);
  exists = exists && gXErrors == errors;
  XSetErrorHandler(previous);
  if (!exists) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void coverScreen(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XMoveResizeWindow(display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height));
  XSync(display, False);
}

std::uint64_t foregroundWindow() {
  struct CloseDisplay {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };
  struct Free {
    void operator()(unsigned char* p) const { XFree(p); }
  };
  std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
  if (!display) return 0;
  const Atom active = XInternAtom(display.get(), "_NET_ACTIVE_WINDOW", True);
  if (active == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), active, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &raw);
  std::unique_ptr<unsigned char, Free> data(raw);
  if (status != Success || type != XA_WINDOW || format != 32 || count != 1 || !data) return 0;
  // Xlib hands 32-bit items over as longs.
  return static_cast<std::uint64_t>(*reinterpret_cast<const unsigned long*>(data.get()));
}

}  // namespace wavenel
