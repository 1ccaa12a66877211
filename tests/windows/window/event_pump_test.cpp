// The message queue over a real window: messages Windows posts and sends
// to it, the program's own posts, the quit request, and what waits while
// another loop (a dialog's) runs.
#include "platform/event_pump.h"

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/window_id.h"
#include "support/wait_until.h"
#include "test_window.h"

namespace wavenel {
namespace {

using testing::TestWindow;

const std::vector<Accelerator> kTable = {
    {Accelerator::kVirtualKey, 'N', 40001},
    {Accelerator::kVirtualKey, VK_ESCAPE, 40002},
};

class EventPumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.handle());
    pump.setWindow(win32::windowIdOf(window.handle()));
    pump.setAccelerators(kTable);
    drain();
    TestWindow::resetKeysSeen();
  }

  // Everything the window got while it was made and shown.
  void drain() {
    WindowMessage m;
    bool quit = false;
    int code = 0;
    while (pump.next(m, false, quit, code)) {
    }
  }

  // The next record, waiting up to a few seconds.
  bool nextRecord(WindowMessage& m) {
    bool quit = false;
    int code = 0;
    const auto end = std::chrono::steady_clock::now() + test::kPatience;
    while (std::chrono::steady_clock::now() < end)
      if (pump.next(m, true, quit, code)) return true;
    return false;
  }

  // The next record of one of the given kinds, skipping the rest (moves,
  // paints and activation come and go as the system likes).
  bool nextOf(std::initializer_list<MessageKind> kinds, WindowMessage& m) {
    while (nextRecord(m))
      for (MessageKind k : kinds)
        if (m.kind == k) return true;
    return false;
  }

  TestWindow window;
  EventPump pump;
};

TEST_F(EventPumpTest, PostedKeysBecomeCommandsOrKeys) {
  PostMessageW(window.handle(), WM_KEYDOWN, 'N', 1);
  PostMessageW(window.handle(), WM_KEYDOWN, 'Q', 1);
  WindowMessage m;
  ASSERT_TRUE(nextOf({MessageKind::Command, MessageKind::KeyDown}, m));
  EXPECT_EQ(m.kind, MessageKind::Command);
  EXPECT_EQ(m.param, 40001u);
  ASSERT_TRUE(nextOf({MessageKind::Command, MessageKind::KeyDown}, m));
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.param, static_cast<std::uint32_t>('Q'));
  // The accelerator's key never reached the window's own procedure.
  EXPECT_EQ(TestWindow::keysSeen(), 1);
}

TEST_F(EventPumpTest, TypedKeysArriveThroughTheSystemsInput) {
  SetForegroundWindow(window.handle());
  SetFocus(window.handle());
  INPUT keys[4] = {};
  const WORD typed[2] = {'N', 'Q'};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = typed[i / 2];
    keys[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
  }
  ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
  WindowMessage m;
  ASSERT_TRUE(nextOf({MessageKind::Command, MessageKind::KeyDown}, m));
  EXPECT_EQ(m.kind, MessageKind::Command);
  EXPECT_EQ(m.param, 40001u);
  ASSERT_TRUE(nextOf({MessageKind::Command, MessageKind::KeyDown}, m));
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.param, static_cast<std::uint32_t>('Q'));
}

TEST_F(EventPumpTest, SentMessagesReachTheQueueAndCloseLeavesTheWindow) {
  SendMessageW(window.handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  SendMessageW(window.handle(), WM_CLOSE, 0, 0);
  WindowMessage m;
  ASSERT_TRUE(nextOf({MessageKind::Size}, m));
  EXPECT_EQ(m.param, static_cast<std::uint32_t>(SizeKind::Restored));
  EXPECT_EQ(m.x, 300);
  EXPECT_EQ(m.y, 200);
  ASSERT_TRUE(nextOf({MessageKind::SysCommand}, m));
  EXPECT_EQ(m.param, static_cast<std::uint32_t>(SysCommandKind::Close));
  // The shell decides whether the window goes.
  EXPECT_TRUE(IsWindow(window.handle()));
}

// A refused minimise leaves the window as it is; an allowed one lets the
// system minimise it. Either way the shell sees the command.
TEST_F(EventPumpTest, SystemCommandsGoToTheSystemOnlyWhenAnswered) {
  for (const bool allowed : {false, true}) {
    std::vector<SysCommandKind> asked;
    pump.setSystemCommandAnswer([&](SysCommandKind kind) {
      asked.push_back(kind);
      return allowed;
    });
    ShowWindow(window.handle(), SW_RESTORE);
    SendMessageW(window.handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(IsIconic(window.handle()) != 0, allowed) << (allowed ? "allowed" : "refused");
    ASSERT_EQ(asked, std::vector<SysCommandKind>{SysCommandKind::Minimize});
    WindowMessage m;
    ASSERT_TRUE(nextOf({MessageKind::SysCommand}, m));
    EXPECT_EQ(m.param, static_cast<std::uint32_t>(SysCommandKind::Minimize));
  }
  ShowWindow(window.handle(), SW_RESTORE);
  pump.setSystemCommandAnswer(nullptr);
}

TEST_F(EventPumpTest, WindowSystemMessagesComeBeforeThePrograms) {
  pump.post(WindowMessage{MessageKind::Command, 7});
  PostMessageW(window.handle(), WM_KEYDOWN, 'Q', 1);
  WindowMessage m;
  ASSERT_TRUE(nextOf({MessageKind::Command, MessageKind::KeyDown}, m));
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  ASSERT_TRUE(nextOf({MessageKind::Command}, m));
  EXPECT_EQ(m.param, 7u);
}

TEST_F(EventPumpTest, PostFromAnotherThreadWakesAWaitingPump) {
  std::thread poster([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pump.post(WindowMessage{MessageKind::Command, 9});
  });
  WindowMessage m;
  const bool got = nextOf({MessageKind::Command}, m);
  poster.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(m.param, 9u);
}

TEST_F(EventPumpTest, QuitComesOnceTheQueueIsEmpty) {
  pump.post(WindowMessage{MessageKind::Command, 5});
  pump.postQuit(3);
  WindowMessage m;
  bool quit = false;
  int code = 0;
  bool sawCommand = false;
  while (pump.next(m, true, quit, code)) sawCommand = sawCommand || (m.kind == MessageKind::Command && m.param == 5);
  EXPECT_TRUE(sawCommand);
  EXPECT_TRUE(quit);
  EXPECT_EQ(code, 3);
}

TEST_F(EventPumpTest, WaitingTakesWhatReachedTheWindowDuringAnotherLoop) {
  pump.post(WindowMessage{MessageKind::Command, 11});
  PostMessageW(window.handle(), WM_KEYDOWN, 'N', 1);
  // A dialog's own loop hands the message to the window's procedure.
  MSG native;
  while (PeekMessageW(&native, window.handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) DispatchMessageW(&native);
  bool sawCommand = false;
  for (const WindowMessage& w : pump.takeWaiting())
    sawCommand = sawCommand || (w.kind == MessageKind::Command && w.param == 40001);
  EXPECT_TRUE(sawCommand);
  // The program's own post stays queued.
  WindowMessage m;
  ASSERT_TRUE(nextOf({MessageKind::Command}, m));
  EXPECT_EQ(m.param, 11u);
}

TEST(EventPumpWindows, AChildGoneWithItsParentIsDestroyedATopLevelOneIsNot) {
  TestWindow parent;
  TestWindow child(100, 80, parent.handle());
  ASSERT_TRUE(child.handle());
  EventPump pump;
  pump.setWindow(win32::windowIdOf(child.handle()));
  const std::uintptr_t native = nativeWindowOf(win32::windowIdOf(child.handle()));
  EXPECT_EQ(native, reinterpret_cast<std::uintptr_t>(child.handle()));
  const std::uint32_t childId = win32::windowIdOf(child.handle());
  parent.destroy();
  bool destroyed = false;
  WindowMessage m;
  bool quit = false;
  int code = 0;
  while (pump.next(m, false, quit, code)) destroyed = destroyed || m.kind == MessageKind::Destroy;
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(nativeWindowOf(childId), 0u);

  TestWindow topLevel;
  pump.setWindow(win32::windowIdOf(topLevel.handle()));
  topLevel.destroy();
  destroyed = false;
  while (pump.next(m, false, quit, code)) destroyed = destroyed || m.kind == MessageKind::Destroy;
  EXPECT_FALSE(destroyed);
}

TEST(EventPumpWindows, RaisedWindowIsInFront) {
  TestWindow first, second;
  raiseWindowById(win32::windowIdOf(first.handle()));
  EXPECT_EQ(GetForegroundWindow(), first.handle());
  raiseWindowById(win32::windowIdOf(second.handle()));
  EXPECT_EQ(GetForegroundWindow(), second.handle());
}

// The system counts shows and hides; the cursor shows while the count is not negative.
int cursorCount() {
  ShowCursor(TRUE);
  return ShowCursor(FALSE);
}

TEST(EventPumpWindows, PointerStateIsWhatWasLastAskedWhateverCameBefore) {
  for (bool visible : {false, false, true, true, false, true, true, false}) {
    showPointer(visible);
    EXPECT_EQ(cursorCount() >= 0, visible) << "after showPointer(" << visible << ")";
  }
  showPointer(true);
}

}  // namespace
}  // namespace wavenel
