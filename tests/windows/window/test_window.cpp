#include "test_window.h"

namespace wavenel::testing {
namespace {

constexpr wchar_t kClassName[] = L"WavenelTestWindow";
int keysSeenCount = 0;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) ++keysSeenCount;
  return DefWindowProcW(window, message, wParam, lParam);
}

void registerClass() {
  static const bool registered = [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    description.lpszClassName = kClassName;
    return RegisterClassExW(&description) != 0;
  }();
  (void)registered;
}

}  // namespace

TestWindow::TestWindow(int width, int height, HWND parent) {
  registerClass();
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  handle_ = CreateWindowExW(0, kClassName, L"Wavenel test window", style, parent ? 0 : 30, parent ? 0 : 30, width,
                            height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (handle_) UpdateWindow(handle_);
}

TestWindow::~TestWindow() { destroy(); }

void TestWindow::destroy() {
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
  handle_ = nullptr;
}

int TestWindow::keysSeen() { return keysSeenCount; }
void TestWindow::resetKeysSeen() { keysSeenCount = 0; }

}  // namespace wavenel::testing
