#include "platform/message_box.h"

#include <cstdio>

#include "platform/codepage.h"

namespace wavenel {
namespace {

void writeToStandardError(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s: %s\n", cp1252ToUtf8(request.caption).c_str(),
               cp1252ToUtf8(request.text).c_str());
}

bool askOnStandardError(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s: %s [Cancel]\n", cp1252ToUtf8(request.caption).c_str(), cp1252ToUtf8(request.text).c_str());
  return false;
}

QuestionPresenter& questionPresenter() {
  static QuestionPresenter current = askOnStandardError;
  return current;
}

MessagePresenter& presenter() {
  static MessagePresenter current = writeToStandardError;
  return current;
}

}  // namespace

void showMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
  presenter()(MessageBoxRequest{caption, text, icon});
}

void setMessagePresenter(MessagePresenter p) {
  presenter() = p ? std::move(p) : MessagePresenter(writeToStandardError);
}

bool askOkCancel(const std::string& caption, const std::string& text, MessageIcon icon) {
  return questionPresenter()(MessageBoxRequest{caption, text, icon});
}

void setQuestionPresenter(QuestionPresenter p) {
  questionPresenter() = p ? std::move(p) : QuestionPresenter(askOnStandardError);
}

}  // namespace wavenel
