#pragma once
// The Help page's key list and the About page (version, platform, credits,
// the build text switch and the link to the maker), over dialog/help_about.h.

#include <functional>

#include "config_win32/dialog_page.h"

namespace wavenel::win32dialog {

class HelpPage final : public DialogPage {
 public:
  void setUp(HWND page) override;
};

class AboutPage final : public DialogPage {
 public:
  // link runs when the page's link button is pressed.
  explicit AboutPage(std::function<void()> link) : link_(std::move(link)) {}
  void setUp(HWND page) override;
  bool command(int id, int code) override;

 private:
  void showBuild();
  std::function<void()> link_;
};

}  // namespace wavenel::win32dialog
