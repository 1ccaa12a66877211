// Message boxes and questions as the system's message boxes: the texts
// shown as their UTF-8 characters, and the button that was
// pressed as the answer. A second thread reads the box and presses.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foreground_window.h"
#include "platform/win32/win32_message_box.h"
#include "support/wait_until.h"
#include "test_window.h"

namespace wavenel {
namespace {

// "Résumé €5" and "Côte" in UTF-8, as every interface text is.
const std::string kCaption = "C\xC3\xB4te";
const std::string kText = "R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC" "5";
const std::wstring kWideCaption = L"C\u00F4te";
const std::wstring kWideText = L"R\u00E9sum\u00E9 \u20AC5";

BOOL CALLBACK collectText(HWND child, LPARAM into) {
  wchar_t text[256] = {};
  GetWindowTextW(child, text, 256);
  reinterpret_cast<std::vector<std::wstring>*>(into)->push_back(text);
  return TRUE;
}

// Waits for the box, records its texts and presses the button.
class BoxPresser {
 public:
  explicit BoxPresser(WPARAM button)
      : thread_([this, button] {
          HWND box = nullptr;
          if (!test::waitUntil([&] { return (box = FindWindowW(L"#32770", kWideCaption.c_str())) != nullptr; }))
            return;
          found_ = true;
          EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&texts_));
          PostMessageW(box, WM_COMMAND, button, 0);
        }) {}
  ~BoxPresser() { join(); }
  BoxPresser(const BoxPresser&) = delete;
  BoxPresser& operator=(const BoxPresser&) = delete;
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  bool found() const { return found_; }
  bool shows(const std::wstring& text) const {
    for (const std::wstring& t : texts_)
      if (t == text) return true;
    return false;
  }

 private:
  std::atomic<bool> found_{false};
  std::vector<std::wstring> texts_;
  std::thread thread_;
};

class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override { win32::installMessagePresenter(); }
  void TearDown() override {
    setMessagePresenter({});
    setQuestionPresenter({});
  }
};

TEST_F(MessageBoxes, QuestionAnswersWithThePressedButton) {
  struct Case {
    WPARAM button;
    bool answer;
  };
  for (const Case c : {Case{IDOK, true}, Case{IDCANCEL, false}}) {
    BoxPresser presser(c.button);
    const bool answer = askOkCancel(kCaption, kText, MessageIcon::Warning);
    presser.join();
    ASSERT_TRUE(presser.found());
    EXPECT_EQ(answer, c.answer) << "button " << c.button;
    EXPECT_TRUE(presser.shows(kWideText)) << "the text as its characters";
  }
}

TEST_F(MessageBoxes, MessageReturnsOnceDismissed) {
  BoxPresser presser(IDOK);
  showMessageBox(kCaption, kText, MessageIcon::Error);
  presser.join();
  ASSERT_TRUE(presser.found());
  EXPECT_TRUE(presser.shows(kWideText));
}

TEST(ForegroundWindow, IsTheWindowInFront) {
  testing::TestWindow window;
  SetForegroundWindow(window.handle());
  EXPECT_EQ(foregroundWindow(), reinterpret_cast<std::uintptr_t>(window.handle()));
}

}  // namespace
}  // namespace wavenel
