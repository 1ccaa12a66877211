#include "e2e/wayland_session.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "e2e/x_session.h"
#include "support/wait_until.h"

namespace wavenel::test {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;

// No X server beside the compositor: XWayland stays off.
constexpr const char* kConfig =
    "output {output} resolution {size}\n"
    "xwayland disable\n"
    "focus_follows_mouse no\n";
// The outer compositor of a nested one shows each of the inner one's
// outputs as a window of its own, at the size the inner one gives it.
constexpr const char* kOuterLines = "for_window [app_id=\"wlroots\"] floating enable, border none\n";

std::string filled(std::string text, const std::string& name, const std::string& value) {
  text.replace(text.find(name), name.size(), value);
  return text;
}

std::string fileText(const fs::path& path) {
  const std::vector<unsigned char> bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The first entry of the folder whose name starts with prefix and does not
// end with suffix.
fs::path entryNamed(const fs::path& folder, const std::string& prefix, const std::string& notSuffix) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 &&
        (name.size() < notSuffix.size() || name.compare(name.size() - notSuffix.size(), notSuffix.size(), notSuffix) != 0))
      return e.path();
  }
  return {};
}

void findWindows(const nlohmann::json& node, const std::string& name, const std::string& output,
                 std::optional<WaylandSession::Window>& found) {
  if (found) return;
  // An untitled window (a cover of the full-screen run) has a null name.
  const std::string own = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
  const std::string here = node.value("type", "") == "output" ? own : output;
  if (node.contains("pid") && own == name) {
    const nlohmann::json& r = node["rect"];
    const nlohmann::json& w = node["window_rect"];
    // The content sits in the node's rectangle between the borders, below
    // the title bar (which the window's offset leaves out): its borders are
    // as wide below as at the sides.
    const int side = w.value("x", 0), height = w.value("height", 0);
    found = WaylandSession::Window{{r.value("x", 0) + side, r.value("y", 0) + r.value("height", 0) - height - side,
                                    w.value("width", 0), height},
                                   node.value("fullscreen_mode", 0) != 0,
                                   here, node.value("pid", 0), node.value("inhibit_idle", false)};
    return;
  }
  for (const char* list : {"nodes", "floating_nodes"})
    if (node.contains(list))
      for (const nlohmann::json& child : node[list]) findWindows(child, name, here, found);
}

int countWindows(const nlohmann::json& node, pid_t pid) {
  int n = node.contains("pid") && node["pid"].is_number() && node["pid"].get<pid_t>() == pid;
  for (const char* list : {"nodes", "floating_nodes"})
    if (node.contains(list))
      for (const nlohmann::json& child : node[list]) n += countWindows(child, pid);
  return n;
}

}  // namespace

WaylandSession::WaylandSession(int width, int height, const fs::path& log, Outputs outputs) {
  // The compositor's user reaches its folders and its configuration here.
  fs::permissions(work_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (outputs == Outputs::Removable) {
    // Headless outputs cannot be taken away (sway fails to disable one):
    // the run's compositor draws into windows of an outer one instead,
    // and an output goes with its window.
    std::string config = filled(filled(kConfig, "{output}", "HEADLESS-1"), "{size}", size) + kOuterLines;
    outer_ = startCompositor("outer", config, {"WLR_BACKENDS=headless"}, log.string() + ".outer");
    if (!outer_) return;
    outerIpc_ = ipc_;
    const fs::path outerSocket = socket_;
    socket_.clear();
    sway_ = startCompositor("run", filled(filled(kConfig, "{output}", "WL-1"), "{size}", size),
                            {"WLR_BACKENDS=wayland", "WAYLAND_DISPLAY=" + outerSocket.string()}, log);
  } else {
    sway_ = startCompositor("run", filled(filled(kConfig, "{output}", "HEADLESS-1"), "{size}", size),
                            {"WLR_BACKENDS=headless"}, log);
  }
  if (!sway_) return;
  // The seat has a keyboard before any client comes, as a user's has: a
  // virtual one that waits a day before its one key. (SDL 2.26 crashes on
  // a key from a keyboard that appeared after its window, without a keymap.)
  keyboard_ = startTool({"wtype", "-s", "86400000", "-k", "F24"}, {}, work_ / "keyboard.log");
  if (!waitUntil([&] {
        std::string seats;
        return runTool({"swaymsg", "-r", "-t", "get_seats"}, &seats) == 0 &&
               seats.find("\"keyboard\"") != std::string::npos;
      }))
    socket_.clear();
}

std::unique_ptr<ChildProcess> WaylandSession::startCompositor(const std::string& folder, const std::string& config,
                                                              const std::vector<std::string>& backend,
                                                              const fs::path& log) {
  const fs::path runtime = work_ / folder;
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path file = work_ / (folder + ".conf");
  writeFile(file, config);
  fs::permissions(file,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  std::vector<std::string> argv;
  if (geteuid() == 0) {
    // Sway will not run as root: it runs as nobody, in a folder of nobody's.
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return nullptr;
    argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  for (const char* a : {"sway", "-c"}) argv.push_back(a);
  argv.push_back(file.string());
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.string(), "HOME=" + runtime.string(),
                                  "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
  env.insert(env.end(), backend.begin(), backend.end());
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  auto sway = std::make_unique<ChildProcess>(argv, ChildSetup{.environment = env, .output = log});
  if (!sway->started()) return nullptr;
  // Ready when both of its sockets are there and it answers on the IPC one.
  fs::path socket, ipc;
  const bool up = waitUntil([&] {
    if (!sway->running()) return true;
    socket = entryNamed(runtime, "wayland-", ".lock");
    ipc = entryNamed(runtime, "sway-ipc.", ".lock");
    if (socket.empty() || ipc.empty()) return false;
    ipc_ = ipc;
    return runTool({"swaymsg", "-t", "get_outputs"}) == 0;
  });
  if (!up || !sway->running()) return nullptr;
  socket_ = socket;
  return sway;
}

WaylandSession::~WaylandSession() = default;

std::vector<std::string> WaylandSession::toolEnvironment() const {
  std::vector<std::string> env = {"WAYLAND_DISPLAY=" + socket_.string(), "SWAYSOCK=" + ipc_.string(),
                                  "XDG_RUNTIME_DIR=" + (work_ / "tools").string()};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  return env;
}

std::unique_ptr<ChildProcess> WaylandSession::startTool(const std::vector<std::string>& args,
                                                        const std::vector<std::string>& env,
                                                        const fs::path& log) const {
  std::vector<std::string> all = toolEnvironment();
  all.insert(all.end(), env.begin(), env.end());
  return std::make_unique<ChildProcess>(args, ChildSetup{.environment = all, .output = log});
}

int WaylandSession::runTool(const std::vector<std::string>& args, std::string* out) const {
  std::error_code ec;
  fs::create_directories(work_ / "tools", ec);
  fs::permissions(work_ / "tools", fs::perms::owner_all, ec);
  const fs::path log = work_ / "tool.out";
  fs::remove(log, ec);
  ChildProcess tool(args, ChildSetup{.environment = toolEnvironment(), .output = log});
  const int code = tool.wait();
  if (out) *out = fileText(log);
  return code;
}

Bitmap WaylandSession::capture(const std::string& output) const {
  const fs::path png = work_ / "capture.png";
  if (runTool({"grim", "-o", output, png.string()}) != 0) return {};
  return readPng(png);
}

Bitmap WaylandSession::capture(const Area& a) const {
  const fs::path png = work_ / "capture.png";
  std::ostringstream area;
  area << a.x << ',' << a.y << ' ' << a.width << 'x' << a.height;
  if (runTool({"grim", "-g", area.str(), png.string()}) != 0) return {};
  return readPng(png);
}

bool WaylandSession::pressKey(const std::string& key) const { return runTool({"wtype", "-k", key}) == 0; }

std::vector<std::string> WaylandSession::outputs() const {
  std::string text;
  if (runTool({"swaymsg", "-r", "-t", "get_outputs"}, &text) != 0) return {};
  std::vector<std::string> names;
  for (const nlohmann::json& o : nlohmann::json::parse(text, nullptr, false)) names.push_back(o.value("name", ""));
  return names;
}

std::optional<std::string> WaylandSession::addOutput(int width, int height) const {
  const std::vector<std::string> before = outputs();
  if (runTool({"swaymsg", "create_output"}) != 0) return std::nullopt;
  std::optional<std::string> added;
  waitUntil([&] {
    for (const std::string& name : outputs())
      if (std::find(before.begin(), before.end(), name) == before.end()) added = name;
    return added.has_value();
  });
  if (!added) return std::nullopt;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (runTool({"swaymsg", "output", *added, "resolution", size}) != 0) return std::nullopt;
  return added;
}

bool WaylandSession::removeOutput(const std::string& name) const {
  if (outerIpc_.empty()) return false;
  std::vector<std::string> env = toolEnvironment();
  for (std::string& var : env)
    if (var.rfind("SWAYSOCK=", 0) == 0) var = "SWAYSOCK=" + outerIpc_.string();
  ChildProcess kill({"swaymsg", "[title=\"wlroots - " + name + "\"]", "kill"},
                    ChildSetup{.environment = env, .output = work_ / "outer-tool.out"});
  if (kill.wait() != 0) return false;
  return waitUntil([&] {
    const std::vector<std::string> now = outputs();
    return std::find(now.begin(), now.end(), name) == now.end();
  });
}

std::optional<WaylandSession::Window> WaylandSession::findWindow(const std::string& name) const {
  std::string text;
  if (runTool({"swaymsg", "-r", "-t", "get_tree"}, &text) != 0) return std::nullopt;
  const nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
  std::optional<Window> found;
  if (!tree.is_discarded()) findWindows(tree, name, "", found);
  return found;
}

int WaylandSession::windowsOf(pid_t pid) const {
  std::string text;
  if (runTool({"swaymsg", "-r", "-t", "get_tree"}, &text) != 0) return -1;
  const nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
  return tree.is_discarded() ? -1 : countWindows(tree, pid);
}

bool reachesX(pid_t pid) {
  // The environment: an X client finds its server through $DISPLAY.
  const std::string environ = fileText("/proc/" + std::to_string(pid) + "/environ");
  std::istringstream vars(environ);
  for (std::string var; std::getline(vars, var, '\0');)
    if (var.rfind("DISPLAY=", 0) == 0) return true;
  // The connections: the peers of the process's Unix sockets, by inode.
  std::string text;
  {
    TempDir dir;
    ChildProcess ss({"ss", "-x", "-a", "-n", "-p"}, ChildSetup{.output = dir / "ss.out"});
    if (ss.wait() != 0) return true;  // cannot tell: not proven clean
    text = fileText(dir / "ss.out");
  }
  std::map<std::string, std::string> addressOf;  // socket inode -> address it is bound to
  std::set<std::string> peers;                    // the process's sockets' peers
  const std::string mark = "pid=" + std::to_string(pid) + ",";
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() < 8) continue;
    addressOf[w[5]] = w[4];
    if (line.find(mark) != std::string::npos) peers.insert(w[7]);
  }
  for (const std::string& peer : peers)
    if (auto at = addressOf.find(peer); at != addressOf.end() && at->second.find(".X11-unix") != std::string::npos)
      return true;
  return false;
}

}  // namespace wavenel::test
