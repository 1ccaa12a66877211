#include <algorithm>

#include "dialog/dialog_model_fixture.h"
#include "dialog/dialog_session.h"
#include "dialog/recording_owner.h"
#include "library/flag_catalog.h"
#include "settings/settings.h"
#include "support/setting_values.h"

namespace wavenel::test {
namespace {

class DialogSessionTest : public DialogModelTest {};

// What the owner is asked for around one run, by the limit before the
// dialog and the limit it leaves.
TEST_F(DialogSessionTest, TheRunPausesTheOwnerAndLeavesItsTimerAsTheLimitEndsUp) {
  struct Case {
    const char* what;
    bool limitBefore, limitAfter;
    int result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"limit on, cancelled", true, true, 0, {"pause", "stop", "start 20", "resume"}},
      {"limit on, turned off and confirmed", true, false, 1, {"pause", "stop", "stop", "resume"}},
      {"limit off, turned on and cancelled", false, true, 0, {"pause", "stop", "resume"}},
      {"limit off, turned on and confirmed", false, true, 1, {"pause", "start 20", "resume"}},
  };
  for (const Case& c : cases) {
    settings().limit60 = c.limitBefore;
    settings().mSecPerFrame = 20;
    RecordingOwner owner;
    DialogRun run(&owner);
    settings().limit60 = c.limitAfter;
    run.close(c.result);
    EXPECT_EQ(owner.calls, c.calls) << c.what;
  }
}

TEST_F(DialogSessionTest, CancelPutsBackTheRowsItKeepsAndOkKeepsEveryChange) {
  const SaverSettings opening = settings();
  const SaverSettings changed = otherThanDefaults();
  for (int result : {0, 1}) {
    settings() = opening;
    DialogRun run(nullptr);
    settings() = changed;
    run.close(result);
    for (const SettingRow& row : kSettingRows) {
      if (isFlagSetRow(row)) continue;  // the set's own test is below
      EXPECT_TRUE(sameSetting(row, settings(), row.keptByCancel && result == 0 ? opening : changed))
          << row.name << " after result " << result;
    }
  }
}

TEST_F(DialogSessionTest, ACancelledRunReadsAShortDelayBackAsEight) {
  settings().switchDelay = 5;
  DialogRun run(nullptr);
  run.close(0);
  EXPECT_EQ(settings().switchDelay, kMinSnapshotDelay);
}

// The set edited in the dialog: gone after Cancel, stored after OK.
TEST_F(DialogSessionTest, TheFlagSetIsStoredByOkAndPutBackByCancel) {
  {
    DialogRun run(nullptr);
    insertInSet(5, std::nullopt);
    DialogFrame frame(nullptr);
    frame.cancel();
    run.close(0);
  }
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{1, 2, 3}));
  {
    DialogRun run(nullptr);
    insertInSet(5, std::nullopt);
    DialogFrame frame(nullptr);
    frame.ok(std::nullopt, std::nullopt);
    run.close(1);
  }
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{1, 2, 3, 5}));
  settings() = SaverSettings{};
  loadSettings();
  reloadFlagSet();
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{1, 2, 3, 5}));
}

TEST_F(DialogSessionTest, OkTakesTheSlidersAndAsksForARebuild) {
  RecordingOwner owner;
  DialogFrame frame(&owner);
  settings().mSecPerFrame = 50;
  settings().switchDelay = 30;
  frame.ok(60, 90);
  EXPECT_EQ(settings().mSecPerFrame, 16);
  EXPECT_EQ(settings().switchDelay, 90);
  EXPECT_TRUE(frame.closing());
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"rebuild"}));
  // Pages without their windows leave both as they are.
  DialogFrame bare(nullptr);
  bare.ok(std::nullopt, std::nullopt);
  EXPECT_EQ(settings().mSecPerFrame, 16);
  EXPECT_EQ(settings().switchDelay, 90);
}

TEST_F(DialogSessionTest, TheDialogCancelsItselfAfter121SecondsWithoutInput) {
  struct Case {
    const char* what;
    int inputAfter;  // seconds before an input; -1 for none
    int cancelledAt;
  };
  for (Case c : {Case{"no input", -1, 121}, Case{"input after 120 s", 120, 241}, Case{"input at once", 0, 121},
                 Case{"input after 5 s", 5, 126}}) {
    DialogFrame frame(nullptr);
    int second = 0;
    while (second < 1000) {
      if (second == c.inputAfter) frame.input();
      ++second;
      if (frame.tick()) break;
    }
    EXPECT_EQ(second, c.cancelledAt) << c.what;
  }
}

TEST_F(DialogSessionTest, AMinimisedOwnerCancelsAtTheNextTickAndAClosingFrameNoLonger) {
  RecordingOwner owner;
  DialogFrame frame(&owner);
  EXPECT_FALSE(frame.tick());
  owner.minimised = true;
  EXPECT_TRUE(frame.tick());
  frame.cancel();
  EXPECT_FALSE(frame.tick());
  DialogFrame idle(nullptr);
  idle.cancel();
  for (int second = 0; second < 2 * kAutoCancelTicks; ++second) EXPECT_FALSE(idle.tick());
}

TEST_F(DialogSessionTest, LosingActivationAsksForARebuildUnlessClosing) {
  RecordingOwner owner;
  DialogFrame frame(&owner);
  frame.deactivated();
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"rebuild"}));
  frame.cancel();
  frame.deactivated();
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"rebuild"}));
  DialogFrame alone(nullptr);
  alone.deactivated();  // no owner to ask
}

TEST_F(DialogSessionTest, AnOpenedSiteIsToldToTheOwner) {
  RecordingOwner owner;
  DialogFrame frame(&owner);
  EXPECT_FALSE(frame.webSiteOpened());
  frame.siteOpened();
  EXPECT_TRUE(frame.webSiteOpened());
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"site"}));
}

TEST_F(DialogSessionTest, CancelPutsTheBuildDisplayBackAndOkKeepsIt) {
  for (int result : {0, 1}) {
    buildDisplay() = false;
    DialogRun run(nullptr);
    buildDisplay() = true;
    run.close(result);
    EXPECT_EQ(buildDisplay(), result == 1) << result;
  }
}

TEST(DialogPages, TheRequestedPageOpensWhenItHasAWindowElseSettings) {
  struct Case {
    int requested, opened;
    bool aboutMissing;
  };
  for (Case c : {Case{4, kHelpPage, false}, Case{2, kFlagsPage, false}, Case{5, kAboutPage, false},
                 Case{3, kOptionsPage, false}, Case{77, kOptionsPage, false}, Case{5, kOptionsPage, true}}) {
    auto hasWindow = [&](int page) {
      if (c.aboutMissing && page == kAboutPage) return false;
      return std::any_of(std::begin(kDialogTabs), std::end(kDialogTabs),
                         [page](const DialogTab& tab) { return tab.page == page; });
    };
    EXPECT_EQ(firstPage(c.requested, hasWindow), c.opened) << c.requested;
  }
}

}  // namespace
}  // namespace wavenel::test
