#pragma once
// The Windows calls take UTF-16; the program's strings are UTF-8.

#include <string>
#include <string_view>

namespace wavenel::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// errno for the last Windows error, for callers that report errno.
void setErrnoFromLastError();

}  // namespace wavenel::win32
