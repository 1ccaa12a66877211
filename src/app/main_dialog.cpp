#include "app/main_dialog.h"

#include "dialog/dialog_entry.h"
#include "dialog/dialog_ids.h"
#include "display/display_devices.h"
#include "platform/termination_request.h"
#include "platform/video.h"
#include "shell/command_table.h"
#include "shell/render_shell.h"
#include "settings/settings.h"
#include "shell/shell_host.h"

namespace wavenel {

// The shell names the pages the dialog numbers.
static_assert(static_cast<int>(DialogPage::Options) == kOptionsPage && static_cast<int>(DialogPage::Flags) == kFlagsPage &&
              static_cast<int>(DialogPage::Help) == kHelpPage && static_cast<int>(DialogPage::About) == kAboutPage);
namespace {

// The running saver as the dialog's owner.
class ShellDialogOwner final : public DialogOwner {
 public:
  explicit ShellDialogOwner(RenderShell& shell) : shell_(shell) {}

  void pause(bool paused) override { shell_.pause(paused); }
  void stopFrameTimer() override { shell_.host().setFrameTimer(false, 0); }
  void startFrameTimer(std::int32_t periodMs) override {
    if (settings().limit60) shell_.host().setFrameTimer(true, static_cast<std::uint32_t>(std::max(1, periodMs)));
  }
  // Only minimising makes a windowed saver inactive (focus changes do not).
  bool isMinimised() override { return !shell_.environment().fullScreen() && !shell_.active(); }
  void requestRebuild() override { shell_.setRebuildRequest(true); }
  void requestPlacement() override {
    shell_.requestPlacement();
    shell_.setRebuildRequest(true);
  }
  void webSiteOpened() override { webSite_ = true; }
  std::uintptr_t nativeWindow() const override { return shell_.host().nativeWindow(); }

  bool webSite() const { return webSite_; }

 private:
  RenderShell& shell_;
  bool webSite_ = false;
};

// The selected device's modes, as the Options page lists them.
DisplayModeTable modeTable() {
  DisplayModeTable table;
  DeviceRecord* device = nullptr;
  getSelection(nullptr, &device);
  const DisplayDevices& devices = displayDevices();
  table.defaultMode = {static_cast<std::int32_t>(devices.desktopMode.width),
                       static_cast<std::int32_t>(devices.desktopMode.height),
                       static_cast<std::int32_t>(devices.desktopMode.bitsPerPixel), ""};
  if (device)
    for (const ModeRecord& m : device->modes)
      table.modes.push_back({static_cast<std::int32_t>(m.mode.width), static_cast<std::int32_t>(m.mode.height),
                             static_cast<std::int32_t>(m.mode.bitsPerPixel), m.label});
  return table;
}

}  // namespace

void installDialogRunner() {
  RenderShell::setDialogRunner([](RenderShell& shell, int page) {
    // SIGTERM while the dialog is open cancels it and then ends the saver,
    // at once rather than behind the frames queued meanwhile.
    TerminationWatch termination;
    ShellDialogOwner owner(shell);
    DisplayModeTable modes = modeTable();
    runSettingsDialog(&owner, page, &modes);
    return owner.webSite() || termination.requested() ? kDialogOpenedWebSite : 0;
  });
}

int runConfigurationDialog(std::uint64_t owner, int page) {
  // Before SDL starts (it then leaves SIGTERM alone): a SIGTERM during the
  // enumeration below cancels the dialog as one while it is open does.
  TerminationWatch termination;
  // The Options page lists the display modes: enumerate them first.
  if (initVideo()) {
    readDesktopMode();
    if (succeeded(enumerateDisplayDevices(acceptAllDevices, settings().screen))) getSelection(nullptr, nullptr);
  }
  DisplayModeTable modes = modeTable();
  int result = runSettingsDialog(nullptr, page, &modes, static_cast<std::uintptr_t>(owner));
  freeDisplayDevices();
  return result;
}

}  // namespace wavenel
