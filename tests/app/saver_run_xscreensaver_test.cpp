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
#include "support/wait_until.h"

extern char** environ;

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

int run(const std::string& command) { return std::system(command.c_str()); }

bool onPath(const char* program) { return run(std::string("command -v ") + program + " >/dev/null 2>&1") == 0; }

// How many of 40 samples along the screen's top row are sky blue.
int skyPixelsOnTop(Display* display, int screen = 0) {
  const Window root = RootWindow(display, screen);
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

// An X server of the test's own with two screens. Display numbers whose
// lock or socket is there are left alone (a socket can outlive its lock,
// and clients would reach that other server).
class TwoScreenServer {
 public:
  TwoScreenServer() {
    const int first = 300 + static_cast<int>(getpid() % 300);
    for (int number = first; number < first + 50 && name_.empty(); ++number) {
      const std::string n = std::to_string(number);
      if (fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n)) continue;
      start(n);
    }
  }
  ~TwoScreenServer() { stop(); }
  TwoScreenServer(const TwoScreenServer&) = delete;
  TwoScreenServer& operator=(const TwoScreenServer&) = delete;
  const std::string& name() const { return name_; }  // empty when none started

 private:
  void start(const std::string& number) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string fd = std::to_string(ready[1]), display = ":" + number;
    // Without -noreset the server would start over when its last client
    // goes, and end when it cannot tell its number again.
    const char* argv[] = {"Xvfb",       display.c_str(), "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                          "-screen",    "0",             "640x480x24", "-screen",  "1",        "640x480x24", nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, ready[0]);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &files, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    close(ready[1]);
    // The server writes its display number once it accepts clients; it
    // ends without a word when it cannot take that number.
    char written[16] = {};
    const bool up = spawned == 0 && read(ready[0], written, sizeof written - 1) > 0;
    close(ready[0]);
    if (up && answers(display)) name_ = display;
    else stop();
  }
  // Clients reach this server by its number, and it has both screens.
  static bool answers(const std::string& display) {
    for (int i = 0; i < 20; ++i) {
      if (Display* d = XOpenDisplay(display.c_str())) {
        const bool both = ScreenCount(d) == 2;
        XCloseDisplay(d);
        return both;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string name_;
};

class XScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("xscreensaver") || !onPath("xscreensaver-command")) GTEST_SKIP() << "needs xscreensaver";
    if (displayName.empty()) {
      if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
      displayName = std::getenv("DISPLAY");
      // Only the test's own display has an authority file of its own.
      if (const char* auth = std::getenv("XAUTHORITY"); auth && fs::exists(auth)) authority = auth;
    }
    ASSERT_TRUE(waitUntil([&] { return (display = XOpenDisplay(displayName.c_str())) != nullptr; }))
        << "cannot open display " << displayName;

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
    if (!authority.empty()) {
      fs::copy_file(authority, home / ".Xauthority");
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
      command("-exit");
      if (!waitUntil([&] { return waitpid(daemon, nullptr, WNOHANG) == daemon; })) {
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
                                    "DISPLAY=" + displayName, "PATH=/usr/bin:/bin"};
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
    ASSERT_TRUE(waitUntil([&] { return command("-time"); }));
  }

  // Tells the daemon on the test's display what to do; true when it answered.
  bool command(const std::string& what) {
    return run("DISPLAY='" + displayName + "' xscreensaver-command " + what + " >/dev/null 2>&1") == 0;
  }

  fs::path log() const { return dir.path() / "daemon.log"; }
  bool programRunning() { return run("pgrep -f '^" + program.string() + " --root' >/dev/null 2>&1") == 0; }
  int programsRunning() {
    std::FILE* pipe = popen(("pgrep -c -f '^" + program.string() + " --root'").c_str(), "r");
    int count = 0;
    if (pipe) {
      if (std::fscanf(pipe, "%d", &count) != 1) count = 0;
      pclose(pipe);
    }
    return count;
  }

  std::string displayName;  // set before SetUp for a display other than the test's
  std::string authority;
  TempDir dir;
  fs::path home, program;
  std::string xauthority;
  Display* display = nullptr;
  pid_t daemon = -1;
};

TEST_F(XScreenSaverTest, TheDaemonRunsTheSceneWhenBlankingAndEndsItWhenUnblanking) {
  ASSERT_TRUE(command("-activate"));
  EXPECT_TRUE(waitUntil([&] { return programRunning(); })) << "the daemon did not start the program";
  // The sky fades in over the whole screen, drawn into the daemon's window.
  EXPECT_TRUE(waitUntil([&] { return skyPixelsOnTop(display) >= 20; }));

  ASSERT_TRUE(command("-deactivate"));
  EXPECT_TRUE(waitUntil([&] { return !programRunning(); })) << "the program outlived the blanking";
  // The daemon's end is a run's end like any other: the settings are saved.
  EXPECT_TRUE(fs::exists(home / ".config/wavenel/settings.reg"));
}

// With two screens the daemon starts one --root run on each: both stay
// (neither turns the other away) and both screens show the scene.
class TwoScreenXScreenSaverTest : public XScreenSaverTest {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    displayName = server.name();
    XScreenSaverTest::SetUp();
  }
  TwoScreenServer server;
};

TEST_F(TwoScreenXScreenSaverTest, EachScreenRunsItsOwnScene) {
  ASSERT_EQ(ScreenCount(display), 2);
  ASSERT_TRUE(command("-activate"));
  for (int screen : {0, 1})
    EXPECT_TRUE(waitUntil([&] { return skyPixelsOnTop(display, screen) >= 20; })) << "screen " << screen;
  // Neither run was turned away and started again: the same two keep running.
  EXPECT_EQ(programsRunning(), 2);
  ASSERT_TRUE(command("-deactivate"));
  EXPECT_TRUE(waitUntil([&] { return !programRunning(); })) << "a run outlived the blanking";
  EXPECT_TRUE(fs::exists(home / ".config/wavenel/settings.reg"));
}

}  // namespace
}  // namespace wavenel::test
