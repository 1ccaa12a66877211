#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include "platform/video.h"

namespace wavenel {
namespace {

Uint32 iconFlags(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Information:
      break;
  }
  return SDL_MESSAGEBOX_INFORMATION;
}

bool askWithSdl(const MessageBoxRequest& request) {
  const std::string& caption = request.caption, &text = request.text;
  const bool yesNo = request.buttons == QuestionButtons::YesNo;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yesNo ? "Yes" : "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, yesNo ? "No" : "Cancel"},
  };
  const SDL_MessageBoxData data{iconFlags(request.icon), nullptr, caption.c_str(), text.c_str(), 2, buttons, nullptr};
  int pressed = 0;
  return SDL_ShowMessageBox(&data, &pressed) == 0 && pressed == 1;
}

}  // namespace

void installSdlMessagePresenter() {
  if (!videoAvailable()) return;
  setMessagePresenter([](const MessageBoxRequest& request) {
    const std::string& caption = request.caption, &text = request.text;
    SDL_ShowSimpleMessageBox(iconFlags(request.icon), caption.c_str(), text.c_str(), nullptr);
  });
  setQuestionPresenter(askWithSdl);
}

}  // namespace wavenel
