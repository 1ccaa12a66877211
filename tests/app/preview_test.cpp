// The preview, and a run embedded in a window that another program made.
#include <gtest/gtest.h>
#include <png.h>
// After gtest: Xlib's None and Status macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/wait_until.h"

extern char** environ;

namespace wavenel::test {
namespace {

// A request naming a window that has gone fails the check that made it,
// instead of ending the test process as Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The preview picture as the build made it, decoded here: rows top first,
// red, green, blue.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

Picture previewPicture() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, WAVENEL_PREVIEW_PICTURE)) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// A white window of another program, and the program started on it.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    XSetErrorHandler(ignoreXError);
    white = WhitePixel(display, DefaultScreen(display)) & 0xFFFFFF;
    makeParent();
  }
  void TearDown() override {
    if (pid > 0) waitForExit(std::chrono::milliseconds(0));
    if (HasFailure()) std::fprintf(stderr, "the program's standard error:\n%s\n", errors().c_str());
    if (!display) return;
    if (parent) XDestroyWindow(display, parent);
    XCloseDisplay(display);
  }

  // The white window the program is started on.
  void makeParent() {
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, white, white);
    XMapWindow(display, parent);
    XSync(display, False);
  }
  std::string parentId() const { return std::to_string(parent); }
  // As xwininfo and xdotool print it.
  static std::string hexId(Window w) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(w));
    return text;
  }

  // The program with these arguments; its standard error goes to a file.
  void start(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(WAVENEL_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0);
  }
  std::filesystem::path errorFile() const { return dir / "stderr.txt"; }
  std::string errors() const {
    if (!std::filesystem::exists(errorFile())) return {};
    const std::vector<unsigned char> bytes = readFile(errorFile());
    return std::string(bytes.begin(), bytes.end());
  }
  // The exit code, or -1 (and killed) when the program did not end in time.
  int waitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    do {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
  }
  // One row of the parent as it shows on screen, children included.
  std::vector<unsigned long> row(int y) {
    std::vector<unsigned long> pixels;
    if (XImage* image = XGetImage(display, parent, 0, y, 320, 1, AllPlanes, ZPixmap)) {
      for (int x = 0; x < 320; ++x) pixels.push_back(XGetPixel(image, x, 0) & 0xFFFFFF);
      XDestroyImage(image);
    }
    return pixels;
  }

  // How many of 40 samples along the parent's top row are sky blue (the
  // live scene has faded in).
  int skyOnTopRow() {
    const std::vector<unsigned long> pixels = row(4);
    int sky = 0;
    for (std::size_t x = 0; x < pixels.size(); x += 8) {
      const unsigned long r = (pixels[x] >> 16) & 0xFF, b = pixels[x] & 0xFF;
      if (b > 60 && b > r + 20) ++sky;
    }
    return sky;
  }
  bool waitForSky() {
    return waitUntil([&] { return skyOnTopRow() >= 20; });
  }

  TempDir dir;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path().string()};
  Display* display = nullptr;
  Window parent = 0;
  unsigned long white = 0;
  pid_t pid = -1;
};

TEST_F(PreviewTest, FillsTheParentWindowBlackAndEndsOnRequest) {
  start({"/p", parentId()});
  unsigned long corner = white;
  waitUntil([&] {
    if (auto pixels = row(230); !pixels.empty()) corner = pixels[310];
    return corner != white;
  });
  EXPECT_EQ(corner, 0u);  // outside the picture: black

  kill(pid, SIGTERM);
  EXPECT_EQ(waitForExit(kPatience), 0);
}

// Window ids as xwininfo prints them work, in the Windows switches too.
TEST_F(PreviewTest, AWindowIdInHexWorks) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/p", hexId(parent)},
                                               std::vector<std::string>{"/p:" + hexId(parent)}}) {
    SCOPED_TRACE(args.front());
    XSetWindowBackground(display, parent, white);
    XClearWindow(display, parent);
    XSync(display, False);
    start(args);
    unsigned long corner = white;
    for (int i = 0; i < 200 && corner != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (auto pixels = row(230); !pixels.empty()) corner = pixels[310];
    }
    EXPECT_EQ(corner, 0u) << "the preview did not draw into " << hexId(parent);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(std::chrono::seconds(10)), 0);
  }
}

// A window that is not there (gone, or never made) is named in one line
// and the program fails, however the id came.
TEST_F(PreviewTest, AWindowThatIsNotThereIsNamedAndTheRunFails) {
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, white, white);
  XDestroyWindow(display, gone);
  XSync(display, False);
  struct Case {
    std::vector<std::string> args;
    const char* daemonWindow;  // $XSCREENSAVER_WINDOW, if set
    std::string named;         // how the line names it
  };
  const std::string id = hexId(gone);
  const Case cases[] = {
      {{"--window-id", id}, nullptr, "--window-id " + id},
      {{"--window-id", std::to_string(gone)}, nullptr, "--window-id " + id},
      {{"/p", id}, nullptr, "/p " + id},
      {{"/p", std::to_string(gone)}, nullptr, "/p " + id},
      {{"--root"}, id.c_str(), "$XSCREENSAVER_WINDOW " + id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.daemonWindow ? std::string(" with $XSCREENSAVER_WINDOW") : ""));
    std::optional<ScopedEnv> daemon;
    if (c.daemonWindow) daemon.emplace("XSCREENSAVER_WINDOW", c.daemonWindow);
    start(c.args);
    const int code = waitForExit(std::chrono::seconds(20));
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "still running";
    const std::string said = errors();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.named), std::string::npos) << said;
  }
}

// The only child window of parent, or 0.
Window onlyChild(Display* display, Window parent) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  Window child = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) && count == 1) child = children[0];
  if (children) XFree(children);
  return child;
}

// With --window-id the live scene fills the other program's window,
// follows its size, and the run ends when that window goes.
TEST_F(PreviewTest, TheSceneRunsInsideAForeignWindowAndEndsWithIt) {
  start({"--window-id", parentId()});
  Window child = 0;
  waitUntil([&] { return (child = onlyChild(display, parent)) != 0; });
  ASSERT_NE(child, 0u) << "no window inside the parent";

  // The sky fades in: along the top row blue wins over the parent's white
  // and the black of the start (clouds drift across parts of it).
  EXPECT_TRUE(waitForSky()) << skyOnTopRow() << " of 40 samples are sky";

  // The window is made anew when the run settles on another renderer, so
  // the child is looked up each time.
  XResizeWindow(display, parent, 400, 300);
  XSync(display, False);
  XWindowAttributes attributes{};
  waitUntil([&] {
    child = onlyChild(display, parent);
    return child && XGetWindowAttributes(display, child, &attributes) && attributes.width == 400 &&
           attributes.height == 300;
  });
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 300);

  XDestroyWindow(display, parent);
  XSync(display, False);
  parent = 0;
  EXPECT_EQ(waitForExit(kPatience), 1);  // a saver run's ordinary end
}

// The settings program ends the preview by destroying the window: until
// then the window shows the preview picture at its top-left corner, and
// then the preview ends without a word.
TEST_F(PreviewTest, ShowsThePreviewPictureAndEndsQuietlyWhenItsWindowGoes) {
  const Picture picture = previewPicture();
  ASSERT_GT(picture.width, 0) << "cannot read " << WAVENEL_PREVIEW_PICTURE;
  // Pixels of the window's corner that are not the picture's.
  auto differing = [&] {
    XImage* image = XGetImage(display, parent, 0, 0, unsigned(picture.width), unsigned(picture.height), AllPlanes,
                              ZPixmap);
    if (!image) return picture.width * picture.height;
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const unsigned char* want = &picture.rgb[3 * std::size_t(y * picture.width + x)];
        const int got[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        for (int c = 0; c < 3; ++c)
          if (std::abs(got[c] - want[c]) > 2) {
            ++count;
            break;
          }
      }
    XDestroyImage(image);
    return count;
  };
  start({"/p", parentId()});
  int wrong = picture.width * picture.height;
  waitUntil([&] { return (wrong = differing()) == 0; });
  EXPECT_EQ(wrong, 0) << "of " << picture.width * picture.height << " pixels differ from the preview picture";

  XDestroyWindow(display, parent);
  XSync(display, False);
  parent = 0;
  EXPECT_EQ(waitForExit(kPatience), 0);
  EXPECT_EQ(errors(), "");
}

// However the other program ends an embedded run -- the screen saver
// daemon's SIGTERM with its window going at once, or the window going
// alone -- the run ends as every saver run does: its settings are saved.
TEST_F(PreviewTest, AnEmbeddedRunSavesItsSettingsHoweverItEnds) {
  struct Case {
    const char* option;
    bool sigterm;  // sent just before the window goes
  };
  const Case cases[] = {{"--root", true}, {"--root", false}, {"--window-id", false}};
  const std::filesystem::path saved = dir / "wavenel/settings.reg";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + (c.sigterm ? " ended by SIGTERM and its window" : " ended by its window"));
    std::filesystem::remove(saved);
    if (!parent) makeParent();
    std::optional<ScopedEnv> daemonWindow;
    if (std::string(c.option) == "--root") {
      daemonWindow.emplace("XSCREENSAVER_WINDOW", parentId());
      start({c.option});
    } else {
      start({c.option, parentId()});
    }
    ASSERT_TRUE(waitForSky()) << "the scene did not come up";
    if (c.sigterm) kill(pid, SIGTERM);
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    EXPECT_EQ(waitForExit(kPatience), 1);
    EXPECT_TRUE(std::filesystem::exists(saved));
  }
}

}  // namespace
}  // namespace wavenel::test
