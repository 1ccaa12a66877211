#include "app/snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/flag_catalog.h"
#include "library/texts.h"
#include "platform/codepage.h"
#include "platform/termination_request.h"
#include "platform/video.h"
#include "scene/flag_saver_app.h"
#include "image/image_png_writer.h"
#include "shell/saver_host.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

struct WriteReason {
  int error;
  const char* text;
};

// Said in the user's terms; other reasons in the system's words.
constexpr WriteReason kWriteReasons[] = {
    {ENOENT, "no such folder"},
    {ENOTDIR, "a part of the path is not a folder"},
    {EISDIR, "it is a folder"},
    {EEXIST, "it is not a regular file"},
    {EACCES, "permission denied (the file or its folder is read-only)"},
    {EPERM, "permission denied"},
    {EROFS, "the file system is read-only"},
    {ENOSPC, "no space left on the device"},
    {EDQUOT, "the disk quota is used up"},
    {EFBIG, "the file would be too large"},
    {ELOOP, "too many links"},
};

std::string writeReason(int error) {
  for (const WriteReason& r : kWriteReasons)
    if (r.error == error) return r.text;
  return error ? std::strerror(error) : "the picture could not be encoded";
}

}  // namespace

int runSnapshot(const CommandLine& line) {
  // SDL takes SIGTERM only while nobody handles it, and this frame loop
  // reads no SDL events: the signal is asked for between frames instead.
  TerminationWatch termination;
  drawOffScreenWithoutDisplay();
  CommandLine windowed = line;
  windowed.target = DrawTarget::Window;
  // Sizes a display can hold; the frame rate of the simulated clock.
  const int width = std::clamp(line.snapshotWidth, kSnapshotSideMin, kSnapshotSideMax),
            height = std::clamp(line.snapshotHeight, kSnapshotSideMin, kSnapshotSideMax);
  const double seconds = std::clamp(line.snapshotSeconds, 0.0, kSnapshotSecondsMax);

  SaverHost host(windowed);
  host.setHidden(true, width, height);
  ManualClock clock(1000);
  FlagSaverApp app(host, clock);
  app.randomSeed = line.seed;
  host.attach(&app);
  if (line.fps) app.setStatistics(true);
  if (line.wireframe) app.setWireframe(1);
  if (failed(app.create())) {
    std::fprintf(stderr, translated("wavenel: could not start the 3D environment for the snapshot\n"));
    return 1;
  }
  // After create, which loads the stored flag set; the rotation starts
  // over with this one flag (the stored set itself is left alone).
  if (line.snapshotFlag) {
    catalog().flagSet.ids = {*line.snapshotFlag};
    app.rotation().restartRequest = true;
  }
  runFrames(app, clock, seconds, 30, [&] { return termination.requested(); });
  if (termination.requested()) {
    // Not the moment asked for: no picture, and nothing left behind.
    std::fprintf(stderr, translated("wavenel: snapshot ended by SIGTERM, %s not written\n"), line.snapshot->c_str());
    app.cleanUp();
    host.attach(nullptr);
    return 1;
  }
  Bitmap picture = captureRenderTarget();
  errno = 0;
  const bool written = writePngFile(picture, *line.snapshot);
  const int error = errno;  // the replacement's failed call leaves its reason there
  if (!written)
    std::fprintf(stderr, translated("wavenel: could not write %s: %s\n"), line.snapshot->c_str(), writeReason(error).c_str());
  // Ends like a run, but a snapshot changes no settings.
  app.cleanUp();
  host.attach(nullptr);
  return written ? 0 : 1;
}

}  // namespace wavenel
