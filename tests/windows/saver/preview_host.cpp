// What the display-properties window is to a screen saver's preview: a
// window of another program with a 152 x 112 preview box, a child control
// at (40, 30), whose handle the saver gets as "/p N". This starts the saver
// on the box, checks that the saver's own preview window appears inside it
// (class "ScrClass", the box its parent, the box's size), keeps the window
// until a line (or the end) comes on standard input, HOLD_MS at most, then
// destroys it and waits for the saver to end with it.
//   preview_host SAVER.scr HOLD_MS
// With "-" for the saver it only shows the window as long: a window of
// another Windows program over the saver's.
// Prints "window N" once the saver is started, what it found in the box,
// then the saver's exit; exits 0 when the preview window was as it should
// be, the saver ran while the window was there and ended with 0 soon after
// it went. What the
// window showed is judged from the X screen (saver_runs.py): under Wine a
// program reads its window's pixels back from its own copy, which another
// program's drawing does not reach.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 400, kHeight = 300;            // the host window
constexpr int kBoxX = 40, kBoxY = 30, kBoxWidth = 152, kBoxHeight = 112;
// The saver's window goes with the box and the saver ends soon after; this
// is that soon on a loaded machine.
constexpr DWORD kEndMs = 60000;
constexpr DWORD kAppearMs = 60000;  // a generous deadline for a loaded machine

// The window keeps what was drawn into it: no background erase, and a
// paint request only validates.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      // The dialog around the box is grey, so the box shows where it is.
      if (!GetParent(window)) FillRect(paint.hdc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Set by the reader once a line or the end comes on standard input.
DWORD WINAPI readLine(void* told) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char c = 0;
  DWORD got = 0;
  while (ReadFile(in, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
  }
  SetEvent(told);
  return 0;
}

// Handles the window's messages for ms, or until told is set.
void pump(DWORD ms, HANDLE told = nullptr) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (told && WaitForSingleObject(told, 10) == WAIT_OBJECT_0) return;
    if (!told) Sleep(10);
  }
}

// Handles the window's messages until a line or the end of standard
// input, ms at most.
void hold(DWORD ms) {
  HANDLE told = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE reader = CreateThread(nullptr, 0, readLine, told, 0, nullptr);
  pump(ms, told);
  // A reader still waiting goes with the process.
  if (reader) CloseHandle(reader);
}

// Waits for the saver's preview window inside the box and judges it.
bool previewWindowFits(HWND box, HANDLE saver) {
  HWND preview = nullptr;
  const DWORD start = GetTickCount();
  // It is made hidden, then shown.
  while (!(preview = FindWindowExW(box, nullptr, L"ScrClass", nullptr)) || !IsWindowVisible(preview)) {
    if (GetTickCount() - start > kAppearMs || WaitForSingleObject(saver, 0) == WAIT_OBJECT_0) {
      std::printf("no visible preview window of class ScrClass appeared in the box\n");
      return false;
    }
    pump(20);
  }
  wchar_t title[64] = {};
  GetWindowTextW(preview, title, 64);
  RECT inside{}, own{};
  GetClientRect(box, &inside);
  GetClientRect(preview, &own);
  const bool child = (GetWindowLongW(preview, GWL_STYLE) & WS_CHILD) != 0;
  std::printf("preview window \"%ls\", %s of the box, %ldx%ld in a %ldx%ld box, %s\n", title,
              GetParent(preview) == box ? "a child" : "not a child", own.right, own.bottom, inside.right,
              inside.bottom, IsWindowVisible(preview) ? "visible" : "hidden");
  std::fflush(stdout);
  return child && GetParent(preview) == box && own.right == inside.right && own.bottom == inside.bottom &&
         IsWindowVisible(preview) && std::wstring(title) == L"SaverPreview";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_host SAVER.scr HOLD_MS\n");
    return 2;
  }
  const DWORD holdMs = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"WavenelPreviewHost";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Wavenel preview host",
                                WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 200, 150, kWidth, kHeight, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  HWND box = window ? CreateWindowExW(0, windowClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, kBoxX, kBoxY,
                                      kBoxWidth, kBoxHeight, window, nullptr, windowClass.hInstance, nullptr)
                    : nullptr;
  if (!box) {
    std::fprintf(stderr, "preview_host: no window\n");
    return 2;
  }
  pump(300);

  if (std::wstring(argv[1]) == L"-") {
    std::printf("window shown\n");
    std::fflush(stdout);
    hold(holdMs);
    return 0;
  }

  const unsigned long long id = reinterpret_cast<std::uintptr_t>(box);
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /p " + std::to_wstring(id);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION saver{};
  if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver)) {
    std::fprintf(stderr, "preview_host: could not start the saver (error %lu)\n", GetLastError());
    return 2;
  }
  std::printf("window %llu\n", id);
  std::fflush(stdout);
  const bool fits = previewWindowFits(box, saver.hProcess);
  hold(holdMs);

  // The preview lasts as long as its window, not less.
  const bool ranWithTheWindow = WaitForSingleObject(saver.hProcess, 0) == WAIT_TIMEOUT;
  if (!ranWithTheWindow) std::printf("saver ended while the window was still there\n");
  DestroyWindow(window);
  const DWORD destroyed = GetTickCount();
  const bool ended = WaitForSingleObject(saver.hProcess, kEndMs) == WAIT_OBJECT_0;
  DWORD exitCode = STILL_ACTIVE;
  GetExitCodeProcess(saver.hProcess, &exitCode);
  std::printf("saver %s, exit code %lu, %lu ms after the window went\n", ended ? "ended" : "still running", exitCode,
              GetTickCount() - destroyed);
  if (!ended) TerminateProcess(saver.hProcess, 3);
  CloseHandle(saver.hThread);
  CloseHandle(saver.hProcess);
  return fits && ranWithTheWindow && ended && exitCode == 0 ? 0 : 1;
}
