#include "e2e/x_session.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Last: Xlib's macros would rename things in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace wavenel::test {
namespace {

using namespace std::chrono_literals;

// A request about a window that has just gone fails that request, instead of
// ending the test process as Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The display number Xvfb writes to its -displayfd pipe, or -1.
int readDisplayNumber(int fd, std::chrono::milliseconds limit) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return -1;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return -1;
    text.append(buffer, std::size_t(n));
  }
  return std::atoi(text.c_str());
}

// One channel of a pixel by the image's mask, scaled to 8 bits.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long top = mask >> shift;
  return std::uint8_t(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

XServer::XServer(int screens, int width, int height, const std::filesystem::path& log) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // The child's end gets a number of its own, so the hand-over always
  // clears close-on-exec.
  const int childFd = std::max(fds[0], fds[1]) + 1;
  std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(childFd), "-nolisten", "tcp", "-noreset"};
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  for (int s = 0; s < screens; ++s) argv.insert(argv.end(), {"-screen", std::to_string(s), size});
  server_ = std::make_unique<ChildProcess>(argv, ChildSetup{.output = log, .passed = {{fds[1], childFd}}});
  close(fds[1]);
  number_ = server_->started() ? readDisplayNumber(fds[0], kPatience) : -1;
  close(fds[0]);
  if (number_ < 0) return;
  XSetErrorHandler(ignoreXError);
  display_ = XOpenDisplay((":" + std::to_string(number_)).c_str());
}

XServer::~XServer() {
  if (display_) XCloseDisplay(display_);
  // Asked, so that it removes its lock file and socket.
  if (server_) server_->signal(SIGTERM);
  if (server_) server_->wait(5000ms);
}

std::string XServer::displayName(int screen) const {
  return ":" + std::to_string(number_) + "." + std::to_string(screen);
}

XWindow XServer::root(int screen) const { return RootWindow(display_, screen); }

Bitmap capture(Display* display, XWindow window, int width, int height) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
  if (width <= 0 || width > attributes.width) width = attributes.width;
  if (height <= 0 || height > attributes.height) height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return {};
  Bitmap out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const std::uint8_t r = channel(p, image->red_mask), g = channel(p, image->green_mask),
                         b = channel(p, image->blue_mask);
      out.setPixel(x, y, argb(0xFF, r, g, b));
    }
  XDestroyImage(image);
  return out;
}

XWindow findWindow(Display* display, XWindow top, const std::string& name) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, top, &root, &parent, &children, &count)) return 0;
  const std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  for (Window child : list) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, child, &attributes) || attributes.map_state != IsViewable) continue;
    char* title = nullptr;
    const bool match = XFetchName(display, child, &title) && title && name == title;
    if (title) XFree(title);
    if (match) return child;
    if (XWindow inner = findWindow(display, child, name)) return inner;
  }
  return 0;
}

XWindow makeWindow(Display* display, int screen, int width, int height, unsigned long colour) {
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                            unsigned(height), 0, colour, colour);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

void destroyWindow(Display* display, XWindow window) {
  XDestroyWindow(display, window);
  XSync(display, False);
}

void resizeWindow(Display* display, XWindow window, int width, int height) {
  XResizeWindow(display, window, unsigned(width), unsigned(height));
  XSync(display, False);
}

bool windowManagerRuns(Display* display, XWindow root) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, root, &attributes) && (attributes.all_event_masks & SubstructureRedirectMask);
}

void pressKey(Display* display, XWindow window, const std::string& keysym) {
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

// Bitmap pixels are 0xAARRGGBB words: blue, green, red, alpha in memory on
// this little-endian machine, which is libpng's BGRA.
bool writePng(const Bitmap& bitmap, const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(bitmap.width());
  image.height = png_uint_32(bitmap.height());
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, path.c_str(), 0, bitmap.pixels().data(), 0, nullptr) != 0;
}

Bitmap readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(std::size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  Bitmap out(int(image.width), int(image.height));
  for (int y = 0; y < out.height(); ++y)
    std::copy_n(pixels.begin() + std::ptrdiff_t(y) * out.width(), out.width(), out.row(y).begin());
  return out;
}

}  // namespace wavenel::test
