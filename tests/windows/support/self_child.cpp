#include "windows/support/self_child.h"

#include <gtest/gtest.h>

namespace wavenel::test {

bool inChild() { return GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0; }

std::wstring childValue() {
  wchar_t value[512] = {};
  const DWORD n = GetEnvironmentVariableW(kChildVariable, value, 512);
  return std::wstring(value, n < 512 ? n : 0);
}

void runInChild(DWORD creationFlags, const std::wstring& value) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  std::wstring command =
      L"\"" + std::wstring(program) + L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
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
  SetEnvironmentVariableW(kChildVariable, value.c_str());
  const BOOL started = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, creationFlags, nullptr,
                                      nullptr, &startup, &child);
  SetEnvironmentVariableW(kChildVariable, nullptr);
  CloseHandle(output);
  ASSERT_TRUE(started) << "Windows error " << GetLastError();
  const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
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
  ASSERT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0)) << "the child did not end:\n" << said;
  EXPECT_EQ(code, 0u) << "the checks in the child failed:\n" << said;
}

}  // namespace wavenel::test
