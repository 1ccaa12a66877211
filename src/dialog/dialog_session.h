#pragma once
// The dialog's frame without its widgets: the tabs and the page that opens
// first, the steps around the modal run that pause the saver and keep or
// put back the settings, and the open frame's own state (how it ends, and
// the inactivity rule that cancels it on its own).

#include <cstdint>
#include <optional>
#include <string>

#include "dialog/dialog_ids.h"
#include "dialog/dialog_owner.h"
#include "settings/settings.h"

namespace wavenel {

inline constexpr int kAutoCancelTicks = 121;  // one-second ticks without input until the dialog cancels itself
inline constexpr std::int32_t kMinSnapshotDelay = 8;  // seconds

// The tabs in their order, each with its text and the template of its page.
struct DialogTab {
  std::uint32_t textId;
  const char* defaultText;
  int page;
  int templateId;
};
inline constexpr DialogTab kDialogTabs[] = {{390, "Settings", kOptionsPage, kOptionsTemplate},
                                            {391, "Flags", kFlagsPage, kFlagsTemplate},
                                            {393, "Help", kHelpPage, kHelpTemplate},
                                            {394, "About", kAboutPage, kAboutTemplate}};

// The page shown first: the requested one when it has a window, else the
// Options page. hasWindow tells which pages were built.
template <typename HasWindow>
int firstPage(int requested, HasWindow hasWindow) {
  return hasWindow(requested) ? requested : kOptionsPage;
}

// The About page's build display switch: off at start, restored by Cancel,
// never stored.
bool& buildDisplay();

// What a cancelled dialog puts back: the settings kept by Cancel
// (SwitchDelay as at least kMinSnapshotDelay) and the build display switch.
struct SettingsSnapshot {
  SaverSettings values;
  bool buildDisplay;
};
SettingsSnapshot takeSnapshot();
void restoreSnapshot(const SettingsSnapshot& snapshot);

// The steps around one modal dialog. Opening pauses the owner, stops its
// frame timer while the rate is limited, reloads the flag set from its
// stored form and takes the snapshot; closing puts the snapshot back when
// cancelled (result 0), reloads the set again, restarts or stops the frame
// timer as the limit now stands and resumes the owner.
class DialogRun {
 public:
  explicit DialogRun(DialogOwner* owner);
  void close(int result);

 private:
  DialogOwner* owner_;
  SettingsSnapshot snapshot_;
};

// The open frame. It ends once, by OK, by Cancel, after kAutoCancelTicks
// seconds without input, or when its owner is minimised.
class DialogFrame {
 public:
  explicit DialogFrame(DialogOwner* owner) : owner_(owner) {}

  // Any key, click, move, wheel or touch, in the dialog or in a window it opened.
  void input() { idleTicks_ = 0; }
  // One second has passed; true when the dialog now cancels itself.
  bool tick();
  // OK: the frame-rate and delay sliders' positions (none for a page that
  // has no window) go into the settings, which are stored with the flag
  // set; the owner rebuilds its display.
  void ok(std::optional<int> ratePosition, std::optional<int> delayPosition);
  void cancel() { closing_ = true; }
  // The frame lost activation: the owner rebuilds, unless the frame is closing.
  void deactivated();
  // The maker's site was opened: a running saver ends after the dialog.
  void siteOpened();

  bool closing() const { return closing_; }
  bool webSiteOpened() const { return webSiteOpened_; }

 private:
  DialogOwner* owner_;
  int idleTicks_ = 0;  // seconds since the last input
  bool closing_ = false;
  bool webSiteOpened_ = false;
};

}  // namespace wavenel
