#include "shell/start_up.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "photos/photo_folder.h"
#include "library/languages.h"
#include "library/texts.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/screen_saver_running.h"
#include "platform/user_languages.h"
#include "platform/foreground_window.h"
#include "platform/foreign_window.h"
#include "platform/video.h"
#include "shell/password.h"
#include "shell/render_shell.h"
#include "shell/saver_window_state.h"
#include "settings/settings.h"
#include "shell/shell_host.h"

namespace wavenel {
namespace fs = std::filesystem;
namespace {

// The program's folder becomes the working directory. Code and data of
// the program's own (the archive, the language module, the dialog) are
// only ever found from the program's own path: without it they are left
// out, never looked for relative to the working directory, where anyone
// may have put a file of that name.
// The names are UTF-8, whatever the system's own encoding of paths.
void enterProgramFolder(StartUpState& s) {
  std::error_code ec;
  s.startFolder = utf8FromPath(fs::current_path(ec));
  const fs::path path = programPath();
  if (path.empty()) {
    std::fprintf(stderr,
                 "wavenel: the program's own path is unknown (no /proc/self/exe): running without the flag "
                 "archive, the language module and the configuration dialog\n");
    return;
  }
  s.programPath = utf8FromPath(path);
  fs::current_path(path.parent_path(), ec);
  s.programFolder = utf8FromPath(path.parent_path());
  s.programFileName = utf8FromPath(path.filename());
}

#ifndef WAVENEL_INSTALLED_ARCHIVE
#define WAVENEL_INSTALLED_ARCHIVE "../share/wavenel/flags.archive"
#endif

// A program file that was stripped after installing (as packaging does)
// lost its archive; the copy installed as a data file, found from the
// program's folder, stands in.
void loadArchiveOrInstalledCopy(const StartUpState& s) {
  if (s.programPath.empty()) return;  // said when the program's folder was looked for
  loadArchive(s.programPath);
  if (!archiveFiles().entries().empty()) return;
  const std::string installed =
      utf8FromPath((pathFromUtf8(s.programFolder) / WAVENEL_INSTALLED_ARCHIVE).lexically_normal());
  loadArchive(installed);
  if (archiveFiles().entries().empty())
    std::fprintf(stderr, translated("wavenel: no flag archive in %s nor in %s: there are no flags to fly\n"),
                 s.programPath.c_str(), installed.c_str());
}

void loadLibrary(const StartUpState& s) {
  loadArchiveOrInstalledCopy(s);
  scanPhotos(photoFolderPath());
  reloadFlagSet();
}

// Only a full-screen start in the program's own window keeps other starts
// out, as on the system where one saver runs at a time. A snapshot, a run
// inside another program's window (XScreenSaver starts one per screen) and
// a windowed run neither take the lock nor are turned away by it.
bool takesInstanceLock(const CommandLine& line) { return line.target == DrawTarget::Default && !line.snapshot; }

// Another program's window the run is to draw in, and how the command line
// or the environment named it.
struct NamedWindow {
  std::uint64_t id;
  const char* namedBy;
};
std::optional<NamedWindow> namedWindow(const CommandLine& line) {
  if (line.target == DrawTarget::ForeignWindow) return NamedWindow{line.targetWindow, "--window-id"};
  if (line.target == DrawTarget::Root && line.targetWindow) return NamedWindow{line.targetWindow, "$XSCREENSAVER_WINDOW"};
  if (line.mode == SaverMode::Preview && line.parentWindow) return NamedWindow{line.parentWindow, "/p"};
  return std::nullopt;
}

int saverRun(const CommandLine& line, const ProgramParts& parts, std::optional<InstanceLock>& lock) {
  std::unique_ptr<ShellHost> host = parts.makeHost(line);
  if (!host) return 0;
  std::unique_ptr<RenderShell> app = parts.makeApplication(*host, line);
  // Withdrawn on every way out, also when the window cannot be made.
  ScreenSaverAnnouncement announcement(startUpState().announce);
  host->attach(app.get());
  if (line.fps) app->setStatistics(true);
  if (line.wireframe) app->setWireframe(1);
  if (failed(app->create())) return 0;
  // A later start asks this run's window to come up.
  if (lock) lock->listen([shell = app.get()] { shell->host().postMessage({MessageKind::Show}); });
  app->run();
  lock.reset();
  return 1;
}

int dispatch(const CommandLine& line, const ProgramParts& parts, std::optional<InstanceLock>& lock) {
  if (line.parentWindow && line.mode == SaverMode::PasswordChange) {
    changePassword(line.parentWindow);
    return 0;
  }
  if (line.parentWindow && line.mode == SaverMode::Preview) return parts.runPreview ? (parts.runPreview(line.parentWindow), 0) : 0;
  if (line.mode == SaverMode::Config) return parts.runDialog ? (parts.runDialog(line.parentWindow, 1), 0) : 0;
  if (line.snapshot) return parts.runSnapshot ? parts.runSnapshot(line) : 2;
  return saverRun(line, parts, lock);
}

// This run's --language, else the one the user chose in the dialog, else
// the system's.
std::vector<std::string> textLanguages(const CommandLine& line) {
  if (line.language) return {*line.language};
  if (std::string stored = unpackLanguage(loadStoredValue("Language")); !stored.empty()) return {stored};
  return systemLanguages();
}

}  // namespace

StartUpState& startUpState() {
  static StartUpState state;
  return state;
}

int runProgram(const std::vector<std::string>& argv, const ProgramParts& parts) {
  CommandLine line = parts.longOptions ? parseArguments(argv, std::getenv("XSCREENSAVER_WINDOW"))
                                       : parseCommandLine(joinCommandLine(argv));
  initTexts(programDirectory(), textLanguages(line));
  // The words are read before the language is known: a mistake in them is
  // read once more, to be told in the user's language.
  if (line.request == CommandRequest::Error && parts.longOptions)
    line = parseArguments(argv, std::getenv("XSCREENSAVER_WINDOW"));
  if (line.request != CommandRequest::Run) return answerRequest(line, text(420, "Wavenel"));
  setRunOverrides(line.overrides);
  if (line.display) useDisplay(*line.display);
  if (line.windowSystem) useWindowSystem(*line.windowSystem);
  // Only the snapshot draws off screen; everything else shows on a display.
  if (!line.snapshot) {
    if (std::optional<std::string> problem = displayProblem()) {
      std::fprintf(stderr, "wavenel: %s\n", problem->c_str());
      return kNoDisplayExit;
    }
    // A Wayland client cannot draw into another program's surface.
    if (std::optional<NamedWindow> w = namedWindow(line); w && !foreignWindowsReachable()) {
      std::fprintf(stderr, translated("wavenel: %s: drawing inside another program's window needs X; this run shows on Wayland\n"),
                   w->namedBy);
      return 1;
    }
    // Without this, a window that is not there ends the run in silence.
    if (std::optional<NamedWindow> w = namedWindow(line); w && !foreignWindowExists(w->id)) {
      std::fprintf(stderr, translated("wavenel: %s 0x%llx (%llu): there is no window with this id\n"), w->namedBy,
                   static_cast<unsigned long long>(w->id), static_cast<unsigned long long>(w->id));
      return 1;
    }
  }
  std::optional<InstanceLock> lock;
  if (takesInstanceLock(line)) {
    lock.emplace(text(358, "Flags"), runtimeDirectory());
    if (lock->heldElsewhere()) {
      // Another full-screen run holds it: bring its window up and end.
      lock->requestShow();
      return 0;
    }
    // Only a run that would keep the lock is told that it has none.
    if (!lock->held() && !line.releaseMutex)
      std::fprintf(stderr, translated("wavenel: warning: no single-instance lock (%s); running without it\n"),
                   lock->problem().c_str());
  }
  StartUpState& s = startUpState();
  enterProgramFolder(s);
  if (parts.createCloths) parts.createCloths();

  loadLibrary(s);
  loadSettings();
  if (line.snapshotFlag && !findRecord(*line.snapshotFlag)) {
    std::fprintf(stderr, translated("wavenel: --flag %d: no flag with this id (see flagpack list)\n"), *line.snapshotFlag);
    if (parts.destroyCloths) parts.destroyCloths();
    return 1;
  }
  // "/c" alone: the dialog belongs to the window that was in front.
  if (line.foregroundOwner) line.parentWindow = foregroundWindow();
  // A file named on the command line is where the user was, not the program's folder.
  if (line.snapshot) line.snapshot = (fs::path(s.startFolder) / *line.snapshot).string();
  if (line.releaseMutex) lock.reset();
  s.announce = line.announce;
  if (line.mode == SaverMode::Test) {
    s.announce = false;
    line.mode = SaverMode::Full;
  }
  int result = dispatch(line, parts, lock);

  if (parts.destroyCloths) parts.destroyCloths();
  lock.reset();
  return result;
}

}  // namespace wavenel
