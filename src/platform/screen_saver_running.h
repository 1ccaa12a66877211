#pragma once
// Whether the system is told that a screen saver runs: on Windows it then
// starts no screen saver of its own over this run; Linux has nothing to
// tell.

namespace wavenel {

void announceScreenSaverRunning(bool running);

// Announces a run for the object's life, when asked to.
class ScreenSaverAnnouncement {
 public:
  explicit ScreenSaverAnnouncement(bool announce) : announced_(announce) {
    if (announced_) announceScreenSaverRunning(true);
  }
  ~ScreenSaverAnnouncement() {
    if (announced_) announceScreenSaverRunning(false);
  }
  ScreenSaverAnnouncement(const ScreenSaverAnnouncement&) = delete;
  ScreenSaverAnnouncement& operator=(const ScreenSaverAnnouncement&) = delete;

 private:
  bool announced_;
};

}  // namespace wavenel
