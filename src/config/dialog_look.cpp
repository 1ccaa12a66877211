#include "config/dialog_look.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>
#include <qdrawutil.h>

#include "config/dialog_templates.h"
#include "library/texts.h"

namespace wavenel {
namespace {

QImage imageResource(std::string_view type, int id) {
  for (const ResourceModule* module : {&languageModule(), &programModule()}) {
    auto bytes = module->find(type, static_cast<std::uint32_t>(id));
    if (!bytes || bytes->empty()) continue;
    QImage image = QImage::fromData(bytes->data(), static_cast<int>(bytes->size()));
    if (!image.isNull()) return image;
  }
  return {};
}

// A calm sky, light at the bottom where the lists and texts sit.
QImage calmBackground() {
  QImage image(640, 480, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, 480);
  sky.setColorAt(0.0, QColor(150, 186, 226));
  sky.setColorAt(0.55, QColor(205, 222, 241));
  sky.setColorAt(1.0, QColor(236, 242, 249));
  p.fillRect(image.rect(), sky);
  return image;
}

QPixmap drawnArrow(bool down) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  if (down) {
    arrow.moveTo(8, 9);
    arrow.lineTo(24, 9);
    arrow.lineTo(16, 24);
  } else {
    arrow.moveTo(23, 8);
    arrow.lineTo(23, 24);
    arrow.lineTo(8, 16);
  }
  arrow.closeSubpath();
  p.fillPath(arrow, QColor(38, 78, 140));
  p.setPen(QPen(QColor(18, 40, 80), 1));
  p.drawPath(arrow);
  return pixmap;
}

// A small flag on its pole.
QPixmap drawnProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(5, 3, 2.5, 27), QColor(90, 90, 96));
  const QColor stripes[] = {QColor(38, 78, 140), QColor(245, 245, 245), QColor(200, 40, 46)};
  for (int i = 0; i < 3; ++i) {
    QPainterPath band;
    double top = 5 + i * 5.0;
    band.moveTo(7.5, top);
    band.cubicTo(14, top - 3, 20, top + 3, 28, top);
    band.lineTo(28, top + 5);
    band.cubicTo(20, top + 8, 14, top + 2, 7.5, top + 5);
    band.closeSubpath();
    p.fillPath(band, stripes[i]);
  }
  return pixmap;
}

}  // namespace

int backgroundScale(QSize picture, QSize window) {
  return backgroundScale(Extent{picture.width(), picture.height()}, Extent{window.width(), window.height()});
}

QImage loadBackgroundPicture() {
  QImage image = imageResource("BITMAP", kBackgroundBitmap);
  return image.isNull() ? calmBackground() : image.convertToFormat(QImage::Format_RGB32);
}

QPixmap loadDialogIcon(int id) {
  QImage image = imageResource("ICON", id);
  if (!image.isNull()) return QPixmap::fromImage(image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return id == kProgramIcon ? drawnProgramIcon() : drawnArrow(id == kRemoveIcon);
}

DialogFonts::DialogFonts() {
  for (QFont* font : {&link, &control, &window}) {
    font->setFamily("Arial");
    font->setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    font->setPixelSize(12);
  }
  link.setPixelSize(14);
  link.setWeight(QFont::Bold);
  control.setWeight(QFont::Bold);
}

void paintBackground(QPainter& painter, const QWidget& frame, const QWidget& widget, const QImage& picture) {
  const int scale = backgroundScale(picture.size(), frame.size());
  const QPoint offset = widget.mapTo(&frame, QPoint(0, 0));
  const QRect target = widget.rect();
  const QRectF source(QPointF(offset) / scale, QSizeF(target.size()) / scale);
  painter.drawImage(QRectF(target), picture, source);
}

OwnerDrawnButtons::OwnerDrawnButtons(const DialogFonts& fonts, QObject* parent)
    : QObject(parent),
      fonts_(fonts),
      programIcon_(loadDialogIcon(kProgramIcon)),
      insertIcon_(loadDialogIcon(kInsertIcon)),
      removeIcon_(loadDialogIcon(kRemoveIcon)) {}

void OwnerDrawnButtons::adopt(QWidget& root) {
  for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
    if (button->property("ownerDrawn").toBool()) button->installEventFilter(this);
}

bool OwnerDrawnButtons::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint) return false;
  paint(*static_cast<QWidget*>(watched));
  return true;
}

void OwnerDrawnButtons::paint(QWidget& widget) {
  auto& button = static_cast<QAbstractButton&>(widget);
  QPainter p(&button);
  const int id = controlId(button);
  const QRect r = button.rect();
  const bool edged = id == kLinkButton || id == kInsertButton || id == kRemoveButton;
  if (edged) qDrawWinPanel(&p, r, button.palette(), button.isDown(), nullptr);
  if (id == kLinkButton) {
    p.setFont(fonts_.link);
    p.setPen(QColor(16, 44, 110));
    p.drawText(r.translated(button.isDown() ? 1 : 0, button.isDown() ? 1 : 0), Qt::AlignCenter, button.text());
  } else if (id == kInsertButton || id == kRemoveButton) {
    const QPixmap& icon = id == kInsertButton ? insertIcon_ : removeIcon_;
    const QRect square(r.topLeft(), QSize(36, 36));
    QRect place(QPoint(0, 0), icon.size() / icon.devicePixelRatio());
    place.moveCenter(square.center() + QPoint(button.isDown() ? 1 : 0, button.isDown() ? 1 : 0));
    p.drawPixmap(place, icon);
  } else if (id == kProgramIconButton) {
    QRect place(QPoint(0, 0), programIcon_.size());
    place.moveCenter(r.center());
    p.drawPixmap(place, programIcon_);
  } else {
    p.setFont(fonts_.control);
    p.drawText(r, Qt::AlignCenter, button.text());
  }
  if (button.hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(&button);
    focus.rect = r.adjusted(4, 4, -4, -4);
    button.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, &button);
  }
}

}  // namespace wavenel
