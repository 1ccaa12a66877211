#pragma once
// The Win32 calls take UTF-16; the program's interface texts, paths and
// record titles are UTF-8.

#include <string>
#include <string_view>

namespace wavenel::win32dialog {

std::wstring fromUtf8(std::string_view text);
std::string toUtf8(std::wstring_view text);
// Line ends as an edit control shows them: "\r\n".
std::string withCrLf(std::string_view text);

}  // namespace wavenel::win32dialog
