// Wavenel: the program's entry point wires the scene and the dialog into
// the shell's start-up.
#include <malloc.h>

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
  // Pictures are decoded through buffers of megabytes that live a moment.
  // Mapped on their own, they go back to the system when freed; otherwise
  // the allocator's threshold rises after the first such free and later
  // ones stay in the heap, resident for the rest of the run.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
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
