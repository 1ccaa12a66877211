#pragma once
// Message boxes on SDL, and the OK/Cancel question the 3D environment asks.

#include <functional>
#include <string>

#include "platform/message_box.h"

namespace wavenel {

// Makes showMessageBox use SDL's message box; does nothing without a display.
void installSdlMessagePresenter();

// Asks a question with OK and Cancel; true for OK. Without an installed
// presenter the text goes to standard error and the answer is Cancel.
bool askOkCancel(const std::string& caption, const std::string& text, MessageIcon icon);

// Replaces how questions are asked (tests); an empty function restores it.
using QuestionPresenter = std::function<bool(const MessageBoxRequest&)>;
void setQuestionPresenter(QuestionPresenter presenter);

}  // namespace wavenel
