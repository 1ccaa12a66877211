// Wavenel: the program's entry point wires the scene and the dialog into
// the shell's start-up.
#include <string>
#include <vector>

#include "app/dialog_loader.h"
#include "app/main_dialog.h"
#include "app/program_parts.h"
#include "app/snapshot.h"
#include "shell/start_up.h"
#include "shell/xscreensaver_entry.h"

int main(int argc, char** argv) {
  using namespace wavenel;
  ProgramParts parts = programParts();
  parts.runSnapshot = runSnapshot;
  // A configuration run first offers, once, to put Wavenel in the user's
  // XScreenSaver list.
  parts.runDialog = [](std::uint64_t owner, int page) {
    const XScreenSaverFiles files = userXScreenSaverFiles();
    const OfferFacts facts = offerFacts();
    if (shouldOfferXScreenSaver(files, facts)) {
      DialogLookMessages look;
      offerXScreenSaverEntry(files, facts);
    }
    return runConfigurationDialog(owner, page);
  };
  return runProgram(std::vector<std::string>(argv, argv + argc), parts);
}
