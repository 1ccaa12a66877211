#pragma once
// What a Wayland end-to-end run stands on: a headless compositor of its
// own (sway, run as an unprivileged user, as it refuses root), reached by
// the absolute path of its socket, and the client tools that capture its
// outputs, type keys into it and list its windows.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace wavenel::test {

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

class WaylandSession {
 public:
  enum class Outputs {
    Fixed,      // headless ones (HEADLESS-1...), which stay
    Removable,  // drawn into windows of an outer compositor (WL-1...)
  };
  // One output of width x height; the log gets the compositor's messages.
  WaylandSession(int width, int height, const std::filesystem::path& log, Outputs outputs = Outputs::Fixed);
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  bool ready() const { return !socket_.empty(); }
  const std::filesystem::path& socket() const { return socket_; }

  // Runs a client of the compositor (grim, wtype, swaymsg, swayidle...)
  // with env added to the tools' own; its exit code, its output in *out.
  int runTool(const std::vector<std::string>& args, std::string* out = nullptr) const;
  // The same, left running.
  std::unique_ptr<ChildProcess> startTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                          const std::filesystem::path& log) const;

  // What an output shows (grim), or a part of the layout; empty on failure.
  Bitmap capture(const std::string& output) const;
  Bitmap capture(const Area& area) const;
  // Presses and releases a key (an XKB key name, "Return") into the
  // focused window, through the virtual-keyboard protocol (wtype).
  bool pressKey(const std::string& key) const;
  // Adds a headless output of width x height; its name, or none.
  std::optional<std::string> addOutput(int width, int height) const;
  std::vector<std::string> outputs() const;
  // Takes a removable output away, as unplugging it would; whether it went.
  bool removeOutput(const std::string& name) const;

  // The content of the first window titled name, with whether it is full
  // screen, its output and whether it holds the seat awake; none when
  // there is no such window.
  struct Window {
    Area area;
    bool fullScreen = false;
    std::string output;
    pid_t pid = 0;
    bool inhibitIdle = false;  // the compositor keeps the outputs awake for it
  };
  std::optional<Window> findWindow(const std::string& name) const;

  // How many windows the process has; -1 when the compositor does not say.
  int windowsOf(pid_t pid) const;

  // The tools' environment: this session's sockets and nothing of an X display.
  std::vector<std::string> toolEnvironment() const;

 private:
  // Starts a compositor with its own folder (mode 0700) under work_ and
  // the backend's variables; socket_ and ipc_ name its sockets then.
  std::unique_ptr<ChildProcess> startCompositor(const std::string& folder, const std::string& config,
                                                const std::vector<std::string>& backend,
                                                const std::filesystem::path& log);

  TempDir work_;  // the compositors' folders, the tools' outputs and captures
  std::filesystem::path socket_, ipc_;
  std::filesystem::path outerIpc_;     // of the outer compositor, if any
  std::unique_ptr<ChildProcess> outer_;
  std::unique_ptr<ChildProcess> sway_;
  std::unique_ptr<ChildProcess> keyboard_;
};

// Whether the process has a connection to an X server (a Unix socket whose
// peer listens under .X11-unix), or $DISPLAY in its environment.
bool reachesX(pid_t pid);

}  // namespace wavenel::test
