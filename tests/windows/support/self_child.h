#pragma once
// Runs the current test again in a child process of this program, with
// an environment variable set that tells the copy it is the child; its
// exit code is its result and its output comes back for the report.

#include <windows.h>

#include <string>

namespace wavenel::test {

inline constexpr const wchar_t* kChildVariable = L"WAVENEL_TEST_CHILD";

// Whether this process is such a child.
bool inChild();
// Runs the current test in a child (creationFlags as CreateProcessW takes
// them, e.g. CREATE_NEW_CONSOLE) with value in kChildVariable, and waits
// for it; records a failure when it fails.
void runInChild(DWORD creationFlags, const std::wstring& value = L"1");
// The child's value of kChildVariable.
std::wstring childValue();

}  // namespace wavenel::test
