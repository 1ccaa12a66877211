#include "platform/sdl/x11_windows.h"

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

}  // namespace wavenel
