#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <functional>

#include "config/dialog_look.h"
#include "config/dialog_templates.h"
#include "config/flags_page.h"
#include "config/help_about_pages.h"
#include "dialog/link_target.h"
#include "dialog_fixture.h"
#include "library/flag_catalog.h"
#include "library/texts.h"
#include "settings/settings.h"
#include "support/setting_values.h"

namespace wavenel::test {
namespace {

class DialogFrameTest : public DialogTest {};

// Runs the modal dialog; act is called once it is open.
template <typename Act>
int runWith(DialogOwner* owner, int page, Act act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<SettingsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
  return runSettingsDialog(owner, page);
}

void click(QWidget& root, int id) {
  auto* button = control<QAbstractButton>(root, id);
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

TEST_F(DialogFrameTest, OpensOnTheRequestedPageOrOnSettings) {
  struct Case {
    int requested, page;
    const char* tab;
  };
  for (Case c : {Case{4, kHelpPage, "Help"}, Case{2, kFlagsPage, "Flags"}, Case{5, kAboutPage, "About"},
                 Case{1, kOptionsPage, "Settings"}, Case{3, kOptionsPage, "Settings"}, Case{77, kOptionsPage, "Settings"}}) {
    auto dialog = openDialog(c.requested);
    EXPECT_EQ(dialog->currentPage(), c.page) << c.requested;
    EXPECT_EQ(dialog->tabs().tabText(dialog->tabs().currentIndex()), c.tab) << c.requested;
  }
}

TEST_F(DialogFrameTest, FrameHasItsTabsCaptionAndLink) {
  auto dialog = openDialog();
  QStringList tabs;
  for (int i = 0; i < dialog->tabs().count(); ++i) tabs << dialog->tabs().tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Settings", "Flags", "Help", "About"}));
  EXPECT_EQ(dialog->windowTitle(), "Wavenel");
  QStringList links;  // the frame's and the About page's
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
    if (controlId(*b) != kLinkButton) continue;
    links << b->text();
    // Shown only when it leads somewhere: the test program has no
    // documentation beside it, and this build names no home page.
    EXPECT_EQ(!b->isHidden(), linkAddress().has_value());
  }
  EXPECT_TRUE(links.contains("Get updates and help for Wavenel on our web site")) << links.join("|").toStdString();
  EXPECT_TRUE(links.contains("Visit the Wavenel web site for news and new flags")) << links.join("|").toStdString();
  for (int page : {kOptionsPage, kFlagsPage, kHelpPage, kAboutPage}) EXPECT_NE(dialog->pageWindow(page), nullptr);
  // Every control carries the bold control font.
  EXPECT_EQ(control<QAbstractButton>(*dialog, kOkButton)->font().family(), "Arial");
  EXPECT_TRUE(control<QAbstractButton>(*dialog, kOkButton)->font().bold());
  // fontconfig gives the metric-compatible face for "Arial".
  EXPECT_EQ(QFontInfo(control<QAbstractButton>(*dialog, kOkButton)->font()).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(control<QAbstractButton>(*dialog, kOkButton)->font()).pixelSize(), 12);
}

TEST_F(DialogFrameTest, OkStoresAndCancelRestores) {
  settings().windMode = WindMode::Gusty;
  RecordingOwner owner;
  EXPECT_EQ(runWith(&owner, 1, [](SettingsDialog& d) {
              click(*d.pageWindow(kOptionsPage), 1130);  // Windy
              d.flagsPage()->insertRecord(9);
              click(d, kCancelButton);
            }),
            0);
  EXPECT_EQ(settings().windMode, WindMode::Gusty);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{1, 2, 3}));

  EXPECT_EQ(runWith(&owner, 1, [](SettingsDialog& d) {
              click(*d.pageWindow(kOptionsPage), 1130);
              d.flagsPage()->insertRecord(9);  // the last entry is selected: 9 goes before it
              click(d, kOkButton);
            }),
            1);
  EXPECT_EQ(settings().windMode, WindMode::Windy);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{1, 2, 9, 3}));
  // Stored: a fresh load reads both back.
  settings() = SaverSettings{};
  loadSettings();
  EXPECT_EQ(settings().windMode, WindMode::Windy);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{1, 2, 9, 3}));
  EXPECT_NE(std::find(owner.calls.begin(), owner.calls.end(), "rebuild"), owner.calls.end());
}

// The pages change the live settings; Cancel puts back the rows it keeps
// and leaves the others as changed.
TEST_F(DialogFrameTest, CancelPutsBackTheRowsItKeeps) {
  const SaverSettings opening = settings();
  const SaverSettings changed = otherThanDefaults();
  EXPECT_EQ(runWith(nullptr, 1, [&changed](SettingsDialog& d) {
              settings() = changed;
              click(d, kCancelButton);
            }),
            0);
  for (const SettingRow& row : kSettingRows)
    EXPECT_TRUE(sameSetting(row, settings(), row.keptByCancel ? opening : changed)) << row.name;
}

TEST_F(DialogFrameTest, CancelReadsAShortDelayBackAsEight) {
  settings().switchDelay = 5;
  EXPECT_EQ(runWith(nullptr, 2, [](SettingsDialog& d) { click(d, kCancelButton); }), 0);
  EXPECT_EQ(settings().switchDelay, 8);
}

TEST_F(DialogFrameTest, PausesAndStopsTheFrameTimerAroundTheDialog) {
  RecordingOwner owner;
  settings().limit60 = true;
  settings().mSecPerFrame = 20;
  runWith(&owner, 1, [](SettingsDialog& d) { click(d, kCancelButton); });
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"pause", "stop", "start 20", "resume"}));

  // Limit turned on inside the dialog and then cancelled: the timer it
  // started is stopped again.
  settings().limit60 = false;
  owner.calls.clear();
  runWith(&owner, 1, [](SettingsDialog& d) {
    click(*d.pageWindow(kOptionsPage), 1070);
    click(d, kCancelButton);
  });
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"pause", "start 20", "stop", "resume"}));
  EXPECT_FALSE(settings().limit60);
}

TEST_F(DialogFrameTest, CancelsItselfAfter121SecondsOrWhenTheOwnerIsMinimised) {
  auto dialog = openDialog();
  dialog->show();
  for (int second = 1; second < kAutoCancelTicks; ++second) dialog->tick();
  EXPECT_TRUE(dialog->isVisible());
  dialog->tick();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), 0);

  RecordingOwner owner;
  auto second = openDialog(1, &owner);
  second->show();
  second->tick();
  EXPECT_TRUE(second->isVisible());
  owner.minimised = true;
  second->tick();
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(second->result(), 0);
}

// Each kind of input sent to a widget of the dialog.
struct InputCase {
  const char* name;
  std::function<void(QWidget&)> send;
};
const InputCase kInputs[] = {
    {"key", [](QWidget& w) {
       QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
       QApplication::sendEvent(&w, &press);
     }},
    {"click", [](QWidget& w) {
       QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w.mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
       QApplication::sendEvent(&w, &press);
     }},
    {"mouse move", [](QWidget& w) {
       QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), w.mapToGlobal(QPointF(4, 4)), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
       QApplication::sendEvent(&w, &move);
     }},
    {"wheel", [](QWidget& w) {
       QWheelEvent wheel(QPointF(3, 3), w.mapToGlobal(QPointF(3, 3)), {}, QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
       QApplication::sendEvent(&w, &wheel);
     }},
};

TEST_F(DialogFrameTest, TheTwoMinutesCountFromTheLastInput) {
  for (const InputCase& input : kInputs) {
    auto dialog = openDialog(kFlagsPage);
    dialog->show();
    for (int second = 1; second < kAutoCancelTicks; ++second) dialog->tick();
    input.send(*control<QSlider>(*dialog->pageWindow(kFlagsPage), kDelaySlider));
    for (int second = 1; second < kAutoCancelTicks; ++second) dialog->tick();
    EXPECT_TRUE(dialog->isVisible()) << input.name;
    dialog->tick();
    EXPECT_FALSE(dialog->isVisible()) << input.name;
    EXPECT_EQ(dialog->result(), 0) << input.name;
  }
}

// Clicks Add on the Flags page, which opens the open-file dialog; inChooser
// runs inside its modal loop. Returns whether the chooser was left open
// (then closed here, so that the test goes on).
bool addPhotosWith(SettingsDialog& dialog, const std::function<void(QFileDialog&)>& inChooser) {
  bool leftOpen = false;
  QTimer opened, watchdog;  // both go with this call, fired or not
  opened.setSingleShot(true);
  QObject::connect(&opened, &QTimer::timeout, [&] {
    auto* chooser = dialog.findChild<QFileDialog*>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->isVisible());
    inChooser(*chooser);
  });
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    for (QFileDialog* chooser : dialog.findChildren<QFileDialog*>())
      if (chooser->isVisible()) {
        leftOpen = true;
        chooser->reject();
      }
  });
  opened.start(0);
  watchdog.start(3000);
  dialog.flagsPage()->selectFolder(1);  // My Photos, which shows Add
  click(*dialog.pageWindow(kFlagsPage), kAddPhotos);
  return leftOpen;
}

TEST_F(DialogFrameTest, AFileChooserClosesWithTheDialog) {
  auto dialog = openDialog(kFlagsPage);
  dialog->show();
  bool stillOpenAfterInput = false;
  EXPECT_FALSE(addPhotosWith(*dialog, [&](QFileDialog& chooser) {
    for (int second = 1; second < kAutoCancelTicks; ++second) dialog->tick();
    kInputs[0].send(chooser);  // typing in the chooser is input too
    for (int second = 1; second < kAutoCancelTicks; ++second) dialog->tick();
    stillOpenAfterInput = chooser.isVisible() && dialog->isVisible();
    dialog->tick();
  }));
  EXPECT_TRUE(stillOpenAfterInput);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), 0);
}

// SIGTERM while the dialog runs: it ends as Cancel does, a chooser with it.
TEST_F(DialogFrameTest, SigtermCancelsTheDialog) {
  settings().windMode = WindMode::Gusty;
  EXPECT_EQ(runWith(nullptr, 1, [](SettingsDialog& d) {
              click(*d.pageWindow(kOptionsPage), 1130);  // Windy
              raise(SIGTERM);
            }),
            0);
  EXPECT_EQ(settings().windMode, WindMode::Gusty);
  EXPECT_FALSE(std::filesystem::exists(dir / "config/wavenel/settings.reg"));

  bool leftOpen = true;
  EXPECT_EQ(runWith(nullptr, 2, [&](SettingsDialog& d) {
              leftOpen = addPhotosWith(d, [](QFileDialog&) { raise(SIGTERM); });
            }),
            0);
  EXPECT_FALSE(leftOpen);
}

TEST_F(DialogFrameTest, LosingActivationAsksForARebuildUnlessClosing) {
  RecordingOwner owner;
  auto dialog = openDialog(1, &owner);
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(dialog.get(), &deactivate);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"rebuild"}));
  dialog->cancel();
  QApplication::sendEvent(dialog.get(), &deactivate);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"rebuild"}));
}

TEST_F(DialogFrameTest, VersionButtonSwitchesTheBuildTextAndCancelPutsItBack) {
  auto text = [](SettingsDialog& d) { return control<QLabel>(*d.pageWindow(kAboutPage), kBuildLabel)->text(); };
  runWith(nullptr, 5, [&](SettingsDialog& d) {
    EXPECT_EQ(text(d), "");
    click(*d.pageWindow(kAboutPage), kVersionButton);
    EXPECT_EQ(text(d), kBuildText);
    click(*d.pageWindow(kAboutPage), kVersionButton);
    EXPECT_EQ(text(d), "");
    click(*d.pageWindow(kAboutPage), kVersionButton);
    click(d, kCancelButton);
  });
  EXPECT_FALSE(buildDisplay());
  runWith(nullptr, 5, [&](SettingsDialog& d) {
    click(*d.pageWindow(kAboutPage), kVersionButton);
    click(d, kOkButton);
  });
  EXPECT_TRUE(buildDisplay());
  runWith(nullptr, 5, [&](SettingsDialog& d) {
    EXPECT_EQ(text(d), kBuildText);
    click(d, kCancelButton);
  });
}

TEST_F(DialogFrameTest, NoDialogWithoutTheFrameTemplate) {
#ifdef WAVENEL_TEST_LANGUAGE_DIR
  initTexts(WAVENEL_TEST_LANGUAGE_DIR);
  ASSERT_TRUE(hasLanguageModule());
  settings().windMode = WindMode::Blustery;
  bool opened = false;
  QTimer::singleShot(0, [&] {
    opened = QApplication::activeModalWidget() != nullptr;
    if (auto* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
  });
  EXPECT_EQ(runSettingsDialog(nullptr, 1), 0);
  QApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_EQ(settings().windMode, WindMode::Blustery);
  initTexts(dir.path());
#else
  GTEST_SKIP() << "no test language module";
#endif
}

TEST(DialogBackground, DoubledUntilItCoversTheWindow) {
  struct Case {
    QSize picture, window;
    int scale;
  };
  for (Case c : {Case{{640, 480}, {600, 420}, 1}, Case{{640, 480}, {641, 100}, 2}, Case{{640, 480}, {100, 961}, 4},
                 Case{{640, 480}, {640, 480}, 1}, Case{{}, {300, 300}, 1}})
    EXPECT_EQ(backgroundScale(c.picture, c.window), c.scale);
}

}  // namespace
}  // namespace wavenel::test
