// The configuration dialog, and the runs whose loops are not the saver's,
// as the program itself runs them under the test's X display: the dialog
// belongs to the window it was started for, and SIGTERM ends each run at
// once, the dialog as if cancelled.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Status macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// What SIGTERM may take at most, on a loaded machine; a run that ignores
// it goes on for minutes.
constexpr milliseconds kPromptly = kPatience;

const std::string kStoredSettings =
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n\"Windmode\"=hex:02\n";

// A window of another program (the one the dialog is for), and the user's
// folders in a temporary folder with a settings file already in them.
class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    XSetErrorHandler(ignoreXError);
    root = DefaultRootWindow(display);
    owner = XCreateSimpleWindow(display, root, 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(display, owner);
    XSync(display, False);
    fs::create_directories(settingsFile.parent_path());
    writeFile(settingsFile, kStoredSettings);
  }
  void TearDown() override {
    if (!display) return;
    XDeleteProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
    XDestroyWindow(display, owner);
    XCloseDisplay(display);
  }

  // What a window manager would say: this window is the one in front.
  void makeOwnerActive() {
    const unsigned long id = owner;
    XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    XSync(display, False);
  }

  std::string windowName(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, w, XA_WM_NAME, 0, 64, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      name.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return name;
  }

  // A mapped top-level window titled "Wavenel": the dialog (which is
  // transient for some window) or the saver's (which is not).
  Window waitForWindow(bool dialog, milliseconds limit = kPatience) {
    Window found = 0;
    waitUntil(
        [&] {
          Window rootReturn = 0, parentReturn = 0, *children = nullptr;
          unsigned int count = 0;
          if (XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
              XWindowAttributes a;
              if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                  windowName(children[i]) == "Wavenel" && (transientFor(children[i]) != 0) == dialog)
                found = children[i];
            }
            if (children) XFree(children);
          }
          return found != 0;
        },
        limit);
    return found;
  }
  Window waitForDialog() { return waitForWindow(true); }

  Window transientFor(Window w) {
    Window to = 0;
    return XGetTransientForHint(display, w, &to) ? to : 0;
  }

  Display* display = nullptr;
  Window root = 0, owner = 0;
  TempDir dir;
  ScopedEnv home{"HOME", dir.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
  const fs::path settingsFile = dir / "config/wavenel/settings.reg";
};

TEST_F(ProgramRunTest, TheDialogIsTransientForTheWindowItWasStartedFor) {
  struct Case {
    std::vector<std::string> args;
    bool ownerActive;
    bool ownedByIt;
  };
  const std::string id = std::to_string(owner);
  for (const Case& c : {Case{{"/c:" + id}, false, true}, Case{{"-c", id}, false, true}, Case{{"/c"}, true, true},
                        Case{{"/c"}, false, false}, Case{{}, true, false}}) {
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    XDeleteProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
    if (c.ownerActive) makeOwnerActive();
    std::vector<std::string> argv{WAVENEL_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess dialog(argv);  // killed as it goes out of scope
    const Window frame = waitForDialog();
    ASSERT_NE(frame, 0u) << shown;
    EXPECT_EQ(transientFor(frame) == owner, c.ownedByIt) << shown << " active " << c.ownerActive;
  }
}

TEST_F(ProgramRunTest, SigtermEndsEachRunAtOnceAndTheDialogSavesNothing) {
  enum class Ready { Dialog, SaverDialog, Drawing };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Ready ready;
    int exitCode;
    bool saves;  // a saver run saves its settings as it ends
  };
  const std::string id = std::to_string(owner);
  const fs::path picture = dir / "long.png";
  for (const Case& c : {Case{"dialog", {"/c"}, Ready::Dialog, 0, false},
                        Case{"owned dialog", {"/c:" + id}, Ready::Dialog, 0, false},
                        Case{"saver behind its dialog", {"--window"}, Ready::SaverDialog, 1, true},
                        Case{"preview", {"/p", id}, Ready::Drawing, 0, false},
                        Case{"snapshot", {"--snapshot", picture.string(), "--seconds", "600"}, Ready::Drawing, 1,
                             false}}) {
    writeFile(settingsFile, kStoredSettings);
    std::vector<std::string> argv{WAVENEL_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess run(argv);
    ASSERT_TRUE(run.started()) << c.name;
    if (c.ready == Ready::SaverDialog) {
      const Window saver = waitForWindow(false);
      ASSERT_NE(saver, 0u) << c.name;
      // The About key, as the user presses it in the saver's window.
      const std::string key = "xdotool windowfocus --sync " + std::to_string(saver) + " key --window " +
                              std::to_string(saver) + " a >/dev/null 2>&1";
      ASSERT_EQ(std::system(key.c_str()), 0);
    }
    if (c.ready == Ready::Drawing) {
      // Long enough to be drawing its frames; the run itself takes minutes.
      EXPECT_EQ(run.wait(milliseconds(2500)), -1) << c.name;
      EXPECT_TRUE(waitUntil([&] { return run.catches(SIGTERM); })) << c.name << ": SIGTERM would kill it";
    } else {
      // OK would store every setting anew; Cancel leaves the file as it was.
      ASSERT_NE(waitForDialog(), 0u) << c.name;
    }
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(kPromptly), c.exitCode) << c.name;
    const std::vector<unsigned char> saved = readFile(settingsFile);
    const std::string text(saved.begin(), saved.end());
    if (c.saves) {
      EXPECT_NE(text, kStoredSettings) << c.name;
      EXPECT_NE(text.find("\"Windmode\"=hex:02\n"), std::string::npos) << c.name << "\n" << text;
    } else {
      EXPECT_EQ(text, kStoredSettings) << c.name;
    }
  }
  EXPECT_FALSE(fs::exists(picture));
}

}  // namespace
}  // namespace wavenel::test
