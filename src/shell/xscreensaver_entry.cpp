#include "shell/xscreensaver_entry.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "library/texts.h"
#include "platform/file_replacement.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/programs.h"

namespace wavenel {
namespace fs = std::filesystem;
namespace {

// Where Debian's XScreenSaver keeps its programs (and the package puts
// Wavenel); the daemon finds a program there by its bare name.
constexpr const char* kXScreenSaverPrograms = "/usr/libexec/xscreensaver";
constexpr const char* kAppDefaults = "/etc/X11/app-defaults/XScreenSaver";

// A word /bin/sh reads as it stands, else the word single-quoted.
std::string shellWord(const std::string& word) {
  if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-,=@") ==
      std::string::npos)
    return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string entryCommand(const fs::path& program) {
  std::error_code ec;
  if (fs::equivalent(program, fs::path(kXScreenSaverPrograms) / "wavenel", ec)) return "wavenel --root";
  return shellWord(utf8FromPath(program)) + " --root";
}

std::optional<std::string> readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool replaceFile(const fs::path& path, const std::string& text, FileReaders readers) {
  FileReplacement file(path, readers);
  return file.isOpen() && file.write(text) && file.commit();
}

// The file a write goes to: a link's target, so the link stays.
fs::path writtenFile(const fs::path& initFile) {
  std::error_code ec;
  if (!fs::is_symlink(initFile, ec)) return initFile;
  const fs::path target = fs::canonical(initFile, ec);
  return ec ? initFile : target;
}

ListChange failure(std::string line) { return {false, false, {std::move(line)}}; }

// The daemon re-reads its file when a command reaches it, as it does after
// xscreensaver-settings saved; -deactivate on an unblanked screen only
// restarts its idle time.
std::string tellDaemon(const std::vector<std::string>& reload) {
  if (reload.empty() || !findProgram(reload.front())) return {};
  if (runProgramQuietly(reload) == 0)
    return "The running XScreenSaver was told to read its list again.";
  return "XScreenSaver is not running here; it reads the list when it starts.";
}

}  // namespace

XScreenSaverFiles userXScreenSaverFiles() {
  const fs::path init = homeDirectory() / ".xscreensaver";
  return {init, fs::path(init).concat(".bak-wavenel"), kAppDefaults, configDirectory() / "xscreensaver-offered",
          entryCommand(programPath())};
}

ListEntry currentEntry(const XScreenSaverFiles& files) {
  std::error_code ec;
  if (fs::exists(files.initFile, ec)) return wavenelEntry(readWhole(files.initFile).value_or(""));
  return wavenelEntry(readWhole(files.appDefaults).value_or(""));
}

ListChange addToXScreenSaver(const XScreenSaverFiles& files) {
  const std::string init = utf8FromPath(files.initFile);
  std::error_code ec;
  const bool exists = fs::exists(files.initFile, ec) || fs::is_symlink(files.initFile, ec);
  std::optional<std::string> old;
  if (exists && !(old = readWhole(files.initFile))) return failure("Cannot read " + init + ".");
  if (old) {
    switch (wavenelEntry(*old)) {
      case ListEntry::Present:
        return {true, false, {"Wavenel is already in XScreenSaver's list in " + init + ": nothing changed."}};
      case ListEntry::Disabled:
        return {true, false,
                {"Wavenel is in XScreenSaver's list in " + init +
                 " but switched off: tick it in xscreensaver-settings (nothing changed)."}};
      case ListEntry::Missing:
        break;
    }
  }
  ListChange change{true, true, {}};
  const std::optional<std::string> defaults = defaultProgramsResource(readWhole(files.appDefaults).value_or(""));
  if (!old && !defaults)
    change.lines.push_back("XScreenSaver's defaults (" + utf8FromPath(files.appDefaults) +
                           ") are missing: the list holds Wavenel alone.");
  if (old && !replaceFile(files.backup, *old, FileReaders::Owner))
    return failure("Cannot write the backup " + utf8FromPath(files.backup) + "; " + init + " is unchanged.");
  const std::string text = withWavenelEntry(old, defaults.value_or(""), files.command);
  if (!replaceFile(writtenFile(files.initFile), text, FileReaders::Everyone))
    return failure("Cannot write " + init + ".");
  change.lines.push_back(old ? "Added Wavenel at the top of XScreenSaver's list in " + init +
                                   "; the file as it was is in " + utf8FromPath(files.backup) + "."
                             : "Wrote " + init + ": XScreenSaver's list of screen savers with Wavenel at its top.");
  if (std::string daemon = tellDaemon(files.daemonReload); !daemon.empty()) change.lines.push_back(std::move(daemon));
  change.lines.push_back("Choose \"Wavenel\" in xscreensaver-settings.");
  return change;
}

int reportAddToXScreenSaver(const XScreenSaverFiles& files) {
  const ListChange change = addToXScreenSaver(files);
  for (const std::string& line : change.lines) std::fprintf(change.ok ? stdout : stderr, "wavenel: %s\n", line.c_str());
  return change.ok ? 0 : 1;
}

OfferFacts offerFacts() { return {findProgram("xscreensaver").has_value(), runsAsAdministrator()}; }

bool shouldOfferXScreenSaver(const XScreenSaverFiles& files, const OfferFacts& facts) {
  std::error_code ec;
  return facts.xscreensaverInstalled && !facts.administrator && !fs::exists(files.offeredMarker, ec) &&
         currentEntry(files) == ListEntry::Missing;
}

bool offerXScreenSaverEntry(const XScreenSaverFiles& files, const OfferFacts& facts) {
  if (!shouldOfferXScreenSaver(files, facts)) return false;
  // Offered once, whatever the answer: the step stays at hand on the command line.
  std::error_code ec;
  fs::create_directories(files.offeredMarker.parent_path(), ec);
  replaceFile(files.offeredMarker, "The settings dialog offered to add Wavenel to XScreenSaver's list.\n",
              FileReaders::Owner);
  const std::string caption = text(358, "Wavenel");
  if (!askYesNo(caption, "Add Wavenel to XScreenSaver's list of screen savers?", MessageIcon::Information))
    return false;
  const ListChange change = addToXScreenSaver(files);
  std::string message;
  for (const std::string& line : change.lines) message += (message.empty() ? "" : "\n") + line;
  showMessageBox(caption, message, change.ok ? MessageIcon::Information : MessageIcon::Error);
  return change.changed;
}

}  // namespace wavenel
