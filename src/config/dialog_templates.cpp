#include "config/dialog_templates.h"

#include <QBuffer>
#include <QUiLoader>

namespace wavenel {

bool hasTemplate(const ResourceModule& module, int id) {
  auto bytes = module.find("DIALOG", static_cast<std::uint32_t>(id));
  return bytes && !bytes->empty();
}

QWidget* loadTemplate(const ResourceModule& module, int id, QWidget* parent) {
  auto bytes = module.find("DIALOG", static_cast<std::uint32_t>(id));
  if (!bytes || bytes->empty()) return nullptr;
  QByteArray form(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&form);
  buffer.open(QIODevice::ReadOnly);
  QUiLoader loader;
  return loader.load(&buffer, parent);
}

int controlId(const QObject& control) {
  QVariant id = control.property("controlId");
  return id.isValid() ? id.toInt() : 0;
}

QWidget* findControl(const QWidget& root, int id) {
  if (controlId(root) == id) return const_cast<QWidget*>(&root);
  for (QWidget* child : root.findChildren<QWidget*>())
    if (controlId(*child) == id) return child;
  return nullptr;
}

}  // namespace wavenel
