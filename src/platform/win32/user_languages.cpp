#include "platform/user_languages.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace wavenel {

// The user's display languages, best first ("de-DE", "ja-JP"): what the
// user chose for the system's own menus and dialogs.
std::vector<std::string> systemLanguages() {
  std::vector<std::string> out;
  ULONG count = 0, size = 0;
  if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
    std::wstring names(size, L'\0');
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
      for (const wchar_t* name = names.c_str(); *name; name += wcslen(name) + 1)
        if (auto code = languageCode(win32::narrow(name))) out.push_back(*code);
  }
  if (out.empty()) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
      if (auto code = languageCode(win32::narrow(name))) out.push_back(*code);
  }
  return out;
}

}  // namespace wavenel
