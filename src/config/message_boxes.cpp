#include "config/message_boxes.h"

#include <QMessageBox>

#include "config/settings_dialog.h"

namespace wavenel {
namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

QString utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

bool askInDialogLook(const MessageBoxRequest& request) {
  ensureDialogApplication();
  const bool yesNo = request.buttons == QuestionButtons::YesNo;
  const QMessageBox::StandardButton first = yesNo ? QMessageBox::Yes : QMessageBox::Ok;
  QMessageBox box(request.icon == MessageIcon::Information ? QMessageBox::Question : boxIcon(request.icon),
                  utf8(request.caption), utf8(request.text), first | (yesNo ? QMessageBox::No : QMessageBox::Cancel));
  box.setDefaultButton(first);
  return box.exec() == first;
}

void showInDialogLook(const MessageBoxRequest& request) {
  ensureDialogApplication();
  QMessageBox box(boxIcon(request.icon), utf8(request.caption), utf8(request.text), QMessageBox::Ok);
  box.exec();
}

}  // namespace wavenel
