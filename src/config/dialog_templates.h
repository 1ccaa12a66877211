#pragma once
// Dialog templates are Qt Designer forms stored as DIALOG resources; each
// control carries its number in the "controlId" property, and owner-drawn
// buttons the "ownerDrawn" property.

#include <QWidget>
#include <memory>
#include <optional>

#include "dialog/dialog_ids.h"
#include "platform/resource_module.h"

namespace wavenel {

// Whether module holds template id.
bool hasTemplate(const ResourceModule& module, int id);
// The form of template id built under parent; null when missing or unreadable.
QWidget* loadTemplate(const ResourceModule& module, int id, QWidget* parent);

int controlId(const QObject& control);
// The control with the id inside root; null when there is none.
QWidget* findControl(const QWidget& root, int id);
template <typename T>
T* control(const QWidget& root, int id) {
  return qobject_cast<T*>(findControl(root, id));
}
// The control with the id; one the template lacks gets a hidden stand-in,
// so a reduced template from a language module cannot break the page.
template <typename T>
T* require(QWidget& page, int id) {
  if (T* found = control<T>(page, id)) return found;
  auto* standIn = new T(&page);
  standIn->setProperty("controlId", id);
  standIn->hide();
  return standIn;
}

}  // namespace wavenel
