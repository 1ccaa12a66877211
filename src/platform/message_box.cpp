#include "platform/message_box.h"

#include <cstdio>


namespace wavenel {
namespace {

void writeToStandardError(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(),
               request.text.c_str());
}

bool askOnStandardError(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s: %s [%s]\n", request.caption.c_str(), request.text.c_str(),
               request.buttons == QuestionButtons::YesNo ? "No" : "Cancel");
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

bool askYesNo(const std::string& caption, const std::string& text, MessageIcon icon) {
  return questionPresenter()(MessageBoxRequest{caption, text, icon, QuestionButtons::YesNo});
}

void setQuestionPresenter(QuestionPresenter p) {
  questionPresenter() = p ? std::move(p) : QuestionPresenter(askOnStandardError);
}

}  // namespace wavenel
