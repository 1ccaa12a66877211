// The end requested from outside on Windows: a console's Ctrl+C. The
// checks run in a copy of this program in a console of its own (a test
// run under CTest has none), which the event reaches.
#include "platform/termination_request.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace wavenel {
namespace {

constexpr const wchar_t* kInConsole = L"WAVENEL_TEST_IN_CONSOLE";

bool inOwnConsole() { return GetEnvironmentVariableW(kInConsole, nullptr, 0) > 0; }

// Runs this test again in a new console; its exit code is its result.
void runInNewConsole() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
  SetEnvironmentVariableW(kInConsole, L"1");
  // The child's output comes back through a file, shown when it fails.
  wchar_t folder[MAX_PATH] = {}, log[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"wvn", 0, log);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE output = CreateFileW(log, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_HIDE;
  startup.hStdOutput = startup.hStdError = output;
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                                      nullptr, &startup, &child);
  CloseHandle(output);
  SetEnvironmentVariableW(kInConsole, nullptr);
  ASSERT_TRUE(started) << "Windows error " << GetLastError();
  const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  std::string said;
  if (HANDLE in = CreateFileW(log, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      in != INVALID_HANDLE_VALUE) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) said.append(buffer, n);
    CloseHandle(in);
  }
  DeleteFileW(log);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(code, 0u) << "the checks in the new console failed:\n" << said;
}

// The handler runs on a thread of the system's: wait for it a little.
bool becomesRequested(const TerminationWatch& watch) {
  for (int i = 0; i < 400 && !watch.requested(); ++i) Sleep(5);
  return watch.requested();
}

TEST(TerminationWatchTest, ACtrlCIsHeldWhileWatchedAndHandedOutward) {
  if (!inOwnConsole()) return runInNewConsole();
  TerminationWatch outer;
  EXPECT_EQ(outer.readFd(), -1);
  {
    TerminationWatch inner;
    EXPECT_FALSE(inner.requested());
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "Windows error " << GetLastError();
    EXPECT_TRUE(becomesRequested(inner));
  }
  // The process was not ended by the default handler, and the outer
  // loop hears of it, as does a watch begun after.
  EXPECT_TRUE(outer.requested());
  TerminationWatch later;
  EXPECT_TRUE(later.requested());
}

TEST(TerminationWatchTest, TheRequestEndsWithTheOutermostWatch) {
  if (!inOwnConsole()) return runInNewConsole();
  {
    TerminationWatch watch;
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "Windows error " << GetLastError();
    EXPECT_TRUE(becomesRequested(watch));
  }
  TerminationWatch fresh;
  EXPECT_FALSE(fresh.requested());
}

}  // namespace
}  // namespace wavenel
