#pragma once
// Message boxes. Without a display (tests, headless runs) the text goes to
// standard error; the window layer installs a real presenter.

#include <functional>
#include <string>

namespace wavenel {

enum class MessageIcon { Error, Warning, Information };

// The buttons of a question; the first one answers true.
enum class QuestionButtons { OkCancel, YesNo };

struct MessageBoxRequest {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  MessageIcon icon = MessageIcon::Error;
  QuestionButtons buttons = QuestionButtons::OkCancel;  // for questions
};

using MessagePresenter = std::function<void(const MessageBoxRequest&)>;

// Shows a message and returns once the user has dismissed it.
void showMessageBox(const std::string& caption, const std::string& text, MessageIcon icon);

// Replaces the presenter; an empty function restores the standard-error one.
void setMessagePresenter(MessagePresenter presenter);

// Asks a question with OK and Cancel; true for OK. Without an installed
// presenter the text goes to standard error and the answer is Cancel.
bool askOkCancel(const std::string& caption, const std::string& text, MessageIcon icon);

// Asks a question with Yes and No; true for Yes. Without an installed
// presenter the text goes to standard error and the answer is No.
bool askYesNo(const std::string& caption, const std::string& text, MessageIcon icon);

// Replaces how questions are asked (tests); an empty function restores it.
using QuestionPresenter = std::function<bool(const MessageBoxRequest&)>;
void setQuestionPresenter(QuestionPresenter presenter);

}  // namespace wavenel
