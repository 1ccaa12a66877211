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
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_run.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

extern char** environ;

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

int run(const std::string& command) { return std::system(command.c_str()); }

bool onPath(const char* program) { return run(std::string("command -v ") + program + " >/dev/null 2>&1") == 0; }

// How many of 40 samples along a row of the screen (width 0: all of it) are sky blue.
int skyPixelsAlong(Display* display, int screen, int x, int y, int width) {
  const Window root = RootWindow(display, screen);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  if (width == 0) width = attributes.width;
  XImage* image = XGetImage(display, root, x, y, unsigned(width), 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  int sky = 0;
  for (int i = 0; i < 40; ++i) {
    const unsigned long p = XGetPixel(image, i * width / 40, 0);
    const unsigned long r = (p >> 16) & 0xFF, b = p & 0xFF;
    if (b > 60 && b > r + 20) ++sky;
  }
  XDestroyImage(image);
  return sky;
}

// The same along the screen's top row.
int skyPixelsOnTop(Display* display, int screen = 0) { return skyPixelsAlong(display, screen, 0, 4, 0); }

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
    if (!freshHome)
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

  // A command as the daemon's user, in its home and on the test's display.
  std::vector<std::string> asUser(const std::vector<std::string>& command) {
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
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }

  void startDaemon() {
    // Verbose: the log shows when the daemon reads its file again.
    std::vector<std::string> args = asUser({"xscreensaver", "--no-splash", "--verbose"});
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

  bool freshHome = false;   // set before SetUp for a home without ~/.xscreensaver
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

// As after installing: a home without ~/.xscreensaver, whose XScreenSaver
// lists every screen saver but Wavenel. The one step puts it at the top of
// the list, the daemon running meanwhile runs it from there, and a save by
// xscreensaver-settings keeps it.
class AddToXScreenSaverTest : public XScreenSaverTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ready()) << "Xvfb did not start";
    displayName = server.name();
    freshHome = true;
    XScreenSaverTest::SetUp();
  }

  struct Run {
    int code = -1;
    std::string output;
  };
  Run addStep() {
    const fs::path out = dir.path() / "step.txt";
    fs::remove(out);
    ChildProcess step(asUser({program.string(), "--add-to-xscreensaver"}), {.output = out});
    const int code = step.wait(std::chrono::seconds(60));
    return {code, fileText(out)};
  }
  std::string list() { return fileText(home / ".xscreensaver"); }
  std::string entry() const { return program.string() + " --root"; }

  // -select 1 runs the list's first entry; the scene then fills the screen.
  void selectFirstAndSeeTheScene() {
    ASSERT_TRUE(command("-select 1"));
    EXPECT_TRUE(waitUntil([&] { return programRunning(); }, 10s)) << "the daemon did not start the program";
    EXPECT_TRUE(waitUntil([&] { return skyPixelsOnTop(display) >= 20; }, 30s)) << "no sky on the screen";
    ASSERT_TRUE(command("-deactivate"));
    EXPECT_TRUE(waitUntil([&] { return !programRunning(); }, 10s));
  }

  TempDir serverDir;
  TestXServer server{false, serverDir.path()};
};

TEST_F(AddToXScreenSaverTest, TheStepPutsWavenelFirstTheDaemonRunsItAndTheSettingsProgramKeepsIt) {
  ASSERT_FALSE(fs::exists(home / ".xscreensaver"));
  const std::size_t readsBefore = countOccurrences(fileText(log()), "checking init file");
  const Run first = addStep();
  EXPECT_EQ(first.code, 0) << first.output;
  EXPECT_NE(first.output.find("wavenel: Wrote " + (home / ".xscreensaver").string()), std::string::npos)
      << first.output;
  EXPECT_NE(first.output.find("told to read its list again"), std::string::npos) << first.output;
  const std::string written = list();
  // Wavenel first, then the daemon's own default list.
  ASSERT_NE(written.find(entry()), std::string::npos) << written;
  EXPECT_LT(written.find(entry()), written.find("maze --root")) << written;
  // The daemon read the file again when it was told.
  EXPECT_TRUE(waitUntil([&] { return countOccurrences(fileText(log()), "checking init file") > int(readsBefore); }, 10s));

  const Run second = addStep();
  EXPECT_EQ(second.code, 0);
  EXPECT_NE(second.output.find("already in XScreenSaver's list"), std::string::npos) << second.output;
  EXPECT_EQ(list(), written);
  selectFirstAndSeeTheScene();

  // xscreensaver-settings saves the file when a setting changes: one click
  // on the "+" of "Blank After" (its place in its window of 1018 x 656).
  if (!onPath("xscreensaver-settings") || !onPath("xdotool")) GTEST_SKIP() << "needs xscreensaver-settings and xdotool";
  std::optional<ChildProcess> settings;
  settings.emplace(asUser({"xscreensaver-settings"}), ChildSetup{.output = dir.path() / "settings.txt"});
  // Its window is titled after the chosen screen saver, at the screen's
  // corner with no window manager.
  const std::string xdotool = "DISPLAY=" + displayName + " xdotool ";
  ASSERT_TRUE(waitUntil([&] { return run(xdotool + "search --name '^XScreenSaver: ' >/dev/null 2>&1") == 0; }, 30s))
      << "xscreensaver-settings did not open";
  const std::string click = xdotool + "mousemove 269 504 click 1 >/dev/null 2>&1";
  // A click before the window takes input is lost: try again after a while.
  const auto savedBySettings = [&] { return list().find("Written by xscreensaver-settings") != std::string::npos; };
  for (int attempt = 0; attempt < 6 && !savedBySettings(); ++attempt) {
    run(click);
    waitUntil(savedBySettings, 5s);
  }
  ASSERT_TRUE(savedBySettings()) << "xscreensaver-settings did not save";
  // Wavenel, first in the list, is the one chosen: its preview pane shows the sky.
  EXPECT_TRUE(waitUntil([&] { return skyPixelsAlong(display, 0, 420, 200, 520) >= 20; }, 30s))
      << "the settings' preview shows no sky";
  settings.reset();  // its preview run ends with it
  EXPECT_TRUE(waitUntil([&] { return !programRunning(); }, 10s));
  const std::string saved = list();
  EXPECT_EQ(saved.find("timeout:\t0:10:00"), std::string::npos) << "the click changed nothing:\n" << saved;
  // It wraps a long command over two lines ("/path/wavenel \" and "--root"):
  // the entry is still first, the step still finds it, the daemon runs it.
  ASSERT_NE(saved.find(program.string()), std::string::npos) << saved;
  EXPECT_LT(saved.find(program.string()), saved.find("maze --root"));
  const Run third = addStep();
  EXPECT_NE(third.output.find("already in XScreenSaver's list"), std::string::npos) << third.output;
  EXPECT_EQ(list(), saved);
  selectFirstAndSeeTheScene();
}

}  // namespace
}  // namespace wavenel::test
