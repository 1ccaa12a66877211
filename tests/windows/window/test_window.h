#pragma once
// A plain window of this test program, made and destroyed with the test:
// what the saver's window and another program's window are to the code
// under test. Its own procedure counts the key messages that reach it.

#include <windows.h>

namespace wavenel::testing {

class TestWindow {
 public:
  // A visible top-level window, or a child of parent.
  explicit TestWindow(int width = 200, int height = 150, HWND parent = nullptr);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND handle() const { return handle_; }
  // Destroys it now (as another program would).
  void destroy();
  // Key-down messages that reached the window's own procedure.
  static int keysSeen();
  static void resetKeysSeen();

 private:
  HWND handle_ = nullptr;
};

}  // namespace wavenel::testing
