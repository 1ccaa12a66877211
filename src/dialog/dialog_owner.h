#pragma once
// What the configuration dialog needs of the window that opens it (the
// running saver's window), and the display modes the Options page lists.
// The dialog runs without an owner when started for configuration.

#include <cstdint>
#include <string>
#include <vector>

namespace wavenel {

class DialogOwner {
 public:
  virtual ~DialogOwner() = default;
  // The application's pause hook: true before the dialog opens, false after it closed.
  virtual void pause(bool paused) = 0;
  // The frame timer (window timer 10); starting a running timer restarts it.
  virtual void stopFrameTimer() = 0;
  virtual void startFrameTimer(std::int32_t periodMs) = 0;
  // Polled once a second while the dialog is open; true cancels it. Only an
  // iconified owner counts: the owner is always inactive while its dialog
  // has the focus.
  virtual bool isMinimised() = 0;
  // The saver recreates its 3D environment with the new settings.
  virtual void requestRebuild() = 0;
  // The window's top-most state is renewed with the OnTop setting.
  virtual void requestPlacement() = 0;
  // The maker's site was opened: the running saver ends itself.
  virtual void webSiteOpened() = 0;
  // The native window (an X11 window, a Win32 HWND) the dialog stays above; 0 for none.
  virtual std::uintptr_t nativeWindow() const = 0;
};

// One full-screen display mode of the selected device.
struct DisplayModeRecord {
  std::int32_t width = 0;         // pixels
  std::int32_t height = 0;        // pixels
  std::int32_t bitsPerPixel = 0;  // 16, 24 or 32
  std::string text;               // "%ld x %ld x %ld - %s", code page 1252
};

// The selected device's modes in enumeration order, and the mode that a
// full-screen run will use, which the Options page sets.
struct DisplayModeTable {
  std::vector<DisplayModeRecord> modes;
  DisplayModeRecord defaultMode{640, 480, 16, ""};
  DisplayModeRecord wantedMode{640, 480, 16, ""};
  int currentMode = -1;  // index into modes; -1 while the default mode is wanted
};

}  // namespace wavenel
