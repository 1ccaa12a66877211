#pragma once
// The tabbed configuration dialog in Qt's widgets: the frame with its tabs
// (Settings, Flags, Help, About), OK, Cancel and the link to the maker's
// site. What the frame does lies below, in dialog/dialog_session.h.

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>

#include "config/dialog_look.h"
#include "dialog/dialog_entry.h"
#include "dialog/dialog_ids.h"
#include "dialog/dialog_owner.h"
#include "dialog/dialog_session.h"
#include "photos/photo_folder.h"
#include "platform/resource_module.h"
#include "platform/termination_request.h"

class QSocketNotifier;
class QTabWidget;
class QWindow;

namespace wavenel {

class AboutPage;
class FlagsPage;
class OptionsPage;

// registerDialogClass (dialog/dialog_entry.h) makes the dialog keep its
// own look rather than the desktop's.
// Makes the process's QApplication on first use (kept until the process ends).
void ensureDialogApplication();

// runSettingsDialog (dialog/dialog_entry.h): ownerWindow is an X window here.

// The dialog itself; made by runSettingsDialog, or by a test.
class SettingsDialog : public QDialog {
 public:
  struct Options {
    DialogOwner* owner = nullptr;
    int page = kOptionsPage;
    DisplayModeTable* modes = nullptr;
    PhotoChooser chooser;  // the open-file dialog when empty
    std::uintptr_t ownerWindow = 0;  // without an owner: the X window the dialog is transient for
  };
  SettingsDialog(const ResourceModule& module, Options options);
  ~SettingsDialog() override;

  int currentPage() const;
  QWidget* pageWindow(int page) const;
  QTabWidget& tabs() const { return *tabs_; }
  FlagsPage* flagsPage() const { return flags_; }
  bool webSiteOpened() const { return frameState_.webSiteOpened(); }

  void ok();
  void cancel();
  void openSite();
  // One second has passed.
  void tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PageEntry {
    QWidget* window = nullptr;
    int tab = -1;
  };
  void buildPages(const ResourceModule& module);
  void showFirstPage(int requested);
  void centreOnScreen();
  void setUpFrame();
  void stayAboveOwner();
  void reject() override { cancel(); }
  void closeNestedDialogs();

  Options setup_;
  DialogFonts fonts_;
  QImage background_;
  OwnerDrawnButtons* ownerDrawn_;
  QWidget* frame_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  std::map<int, PageEntry> pages_;
  // The page objects belong to their page windows.
  OptionsPage* options_ = nullptr;
  FlagsPage* flags_ = nullptr;
  AboutPage* about_ = nullptr;
  std::unique_ptr<QWindow> ownerWindow_;
  DialogFrame frameState_;
  QTimer second_;
  TerminationWatch termination_;
  QSocketNotifier* terminationNotifier_ = nullptr;
};

// Opens the link buttons' address (dialog/link_target.h) with xdg-open,
// given as one argument, never through a shell; whether it started.
bool openLinkAddress();

}  // namespace wavenel
