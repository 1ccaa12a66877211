#pragma once
// Wavenel's entry in the user's XScreenSaver list (~/.xscreensaver): the
// step that adds it (wavenel --add-to-xscreensaver), and the dialog's offer
// to take that step, made once.

#include <filesystem>
#include <string>
#include <vector>

#include "shell/xscreensaver_list.h"

namespace wavenel {

struct XScreenSaverFiles {
  std::filesystem::path initFile;       // ~/.xscreensaver
  std::filesystem::path backup;         // the file as it was before the step changed it
  std::filesystem::path appDefaults;    // the daemon's defaults, with its default list
  std::filesystem::path offeredMarker;  // there once the dialog has offered the step
  std::string command;                  // what the entry runs
  // What tells a running daemon to read the file again; empty for none.
  std::vector<std::string> daemonReload{"xscreensaver-command", "-deactivate"};
};

// The user's files, and the command for the running program: its bare name
// when it is the one in XScreenSaver's own folder, else its full path.
XScreenSaverFiles userXScreenSaverFiles();

// The list the daemon runs from: the user's file, or its defaults without one.
ListEntry currentEntry(const XScreenSaverFiles& files);

struct ListChange {
  bool ok = false;
  bool changed = false;
  std::vector<std::string> lines;  // what the user is told, one line each
};

// Puts the entry at the top of the user's list: the file as it was goes to
// the backup first, the new one replaces it in one step (through a link, the
// file it names); a running daemon is then told to read it again. A list
// that names wavenel already is left alone.
ListChange addToXScreenSaver(const XScreenSaverFiles& files);

// Runs the step and prints what it did; returns the exit code (0, or 1
// when the list could not be read or written).
int reportAddToXScreenSaver(const XScreenSaverFiles& files);

// What decides the dialog's offer beside the files.
struct OfferFacts {
  bool xscreensaverInstalled = false;  // the daemon is on $PATH
  bool administrator = false;          // root, for whom the daemon runs no screen savers
};
OfferFacts offerFacts();

// Whether the dialog offers the step: once, to a user with XScreenSaver
// whose list lacks Wavenel.
bool shouldOfferXScreenSaver(const XScreenSaverFiles& files, const OfferFacts& facts);

// Offers the step when it should ("Add Wavenel to XScreenSaver's list of
// screen savers?", Yes or No), notes that it offered, and on Yes takes it
// and shows its outcome. Returns whether the list was changed.
bool offerXScreenSaverEntry(const XScreenSaverFiles& files, const OfferFacts& facts);

}  // namespace wavenel
