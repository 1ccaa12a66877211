// The program as a real XScreenSaver daemon runs it: the daemon blanks the
// screen into its own window, starts "wavenel --root" on it, and kills it
// again when the screen is unblanked. The daemon refuses to run as root,
// so a root test runs it (and with it the program) as nobody.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Status macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

int run(const std::string& command) { return std::system(command.c_str()); }

bool onPath(const char* program) { return run(std::string("command -v ") + program + " >/dev/null 2>&1") == 0; }

// How many of 40 samples along the screen's top row are sky blue.
int skyPixelsOnTop(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 4, unsigned(attributes.width), 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  int sky = 0;
  for (int i = 0; i < 40; ++i) {
    const unsigned long p = XGetPixel(image, i * attributes.width / 40, 0);
    const unsigned long r = (p >> 16) & 0xFF, b = p & 0xFF;
    if (b > 60 && b > r + 20) ++sky;
  }
  XDestroyImage(image);
  return sky;
}

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

class XScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    if (!onPath("xscreensaver") || !onPath("xscreensaver-command")) GTEST_SKIP() << "needs xscreensaver";
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    // A home of its own with the daemon's settings, and a copy of the
    // program there (with its appended archive), so that the user it runs
    // as can reach everything.
    home = dir.path() / "home";
    fs::create_directories(home / "run");
    program = home / "wavenel";
    fs::copy_file(WAVENEL_BINARY, program);
    writeFile(home / ".xscreensaver",
              "timeout:\t0:30:00\ncycle:\t0:00:00\nlock:\tFalse\nfade:\tFalse\nunfade:\tFalse\n"
              "splash:\tFalse\nmode:\tone\nselected:\t0\nprograms:\t" +
                  program.string() + " --root\n");
    if (const char* auth = std::getenv("XAUTHORITY"); auth && fs::exists(auth)) {
      fs::copy_file(auth, home / ".Xauthority");
      xauthority = (home / ".Xauthority").string();
    }
    fs::permissions(home / "run", fs::perms::owner_all);
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || !onPath("setpriv")) GTEST_SKIP() << "needs the user nobody and setpriv";
      fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::add);
      for (const auto& entry : fs::recursive_directory_iterator(home))
        ASSERT_EQ(lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    startDaemon();
  }

  void TearDown() override {
    if (HasFailure() && fs::exists(log())) run("cat '" + log().string() + "'");
    if (daemon > 0) {
      run("xscreensaver-command -exit >/dev/null 2>&1");
      if (!waitUntil([&] { return waitpid(daemon, nullptr, WNOHANG) == daemon; }, 5s)) {
        kill(daemon, SIGKILL);
        waitpid(daemon, nullptr, 0);
      }
    }
    if (!program.empty()) run("pkill -KILL -f '^" + program.string() + "' >/dev/null 2>&1");
    if (display) XCloseDisplay(display);
  }

  void startDaemon() {
    std::vector<std::string> args;
    if (geteuid() == 0) args = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                    "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                    "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                    std::string("DISPLAY=") + std::getenv("DISPLAY"), "PATH=/usr/bin:/bin"};
    if (!xauthority.empty()) env.push_back("XAUTHORITY=" + xauthority);
    // The sanitizer pass's settings reach the program too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    args.push_back("/usr/bin/env");
    args.push_back("-i");
    args.insert(args.end(), env.begin(), env.end());
    args.insert(args.end(), {"xscreensaver", "--no-splash"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its chatter goes to a log, shown when the test fails.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&daemon, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0);
    // The daemon answers commands once it is up.
    ASSERT_TRUE(waitUntil([] { return run("xscreensaver-command -time >/dev/null 2>&1") == 0; }, 15s));
  }

  fs::path log() const { return dir.path() / "daemon.log"; }
  bool programRunning() { return run("pgrep -f '^" + program.string() + " --root' >/dev/null 2>&1") == 0; }

  TempDir dir;
  fs::path home, program;
  std::string xauthority;
  Display* display = nullptr;
  pid_t daemon = -1;
};

TEST_F(XScreenSaverTest, TheDaemonRunsTheSceneWhenBlankingAndEndsItWhenUnblanking) {
  ASSERT_EQ(run("xscreensaver-command -activate >/dev/null 2>&1"), 0);
  EXPECT_TRUE(waitUntil([&] { return programRunning(); }, 10s)) << "the daemon did not start the program";
  // The sky fades in over the whole screen, drawn into the daemon's window.
  EXPECT_TRUE(waitUntil([&] { return skyPixelsOnTop(display) >= 20; }, 20s));

  ASSERT_EQ(run("xscreensaver-command -deactivate >/dev/null 2>&1"), 0);
  EXPECT_TRUE(waitUntil([&] { return !programRunning(); }, 10s)) << "the program outlived the blanking";
  // The daemon's end is a run's end like any other: the settings are saved.
  EXPECT_TRUE(fs::exists(home / ".config/wavenel/settings.reg"));
}

}  // namespace
}  // namespace wavenel::test
