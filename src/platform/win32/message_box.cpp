#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_message_box.h"

namespace wavenel::win32 {
namespace {

struct IconStyle {
  MessageIcon icon;
  UINT style;
};
constexpr IconStyle kIcons[] = {
    {MessageIcon::Error, MB_ICONERROR},
    {MessageIcon::Warning, MB_ICONWARNING},
    {MessageIcon::Information, MB_ICONINFORMATION},
};

UINT iconStyle(MessageIcon icon) {
  for (const IconStyle& i : kIcons)
    if (i.icon == icon) return i.style;
  return MB_ICONINFORMATION;
}

// The texts are UTF-8; the box shows UTF-16. The box has no
// owner: the saver's window may be a full-screen one the box must not hide behind.
int present(const MessageBoxRequest& request, UINT buttons) {
  const std::wstring caption = widen(request.caption), text = widen(request.text);
  return MessageBoxW(nullptr, text.c_str(), caption.c_str(), buttons | iconStyle(request.icon) | MB_SETFOREGROUND);
}

}  // namespace

void installMessagePresenter() {
  setMessagePresenter([](const MessageBoxRequest& request) { present(request, MB_OK); });
  setQuestionPresenter([](const MessageBoxRequest& request) {
    if (request.buttons == QuestionButtons::YesNo) return present(request, MB_YESNO) == IDYES;
    return present(request, MB_OKCANCEL) == IDOK;
  });
}

}  // namespace wavenel::win32
