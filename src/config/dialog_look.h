#pragma once
// The dialog's one look: the Arial fonts, the background picture drawn
// continuously under the frame and everything in it, the control colours
// and the icons. Pictures and icons come from the language module or the
// program; missing ones degrade to a plain calm background and drawn icons.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>

#include "dialog/dialog_ids.h"
#include "dialog/frame_geometry.h"

class QPainter;
class QWidget;

namespace wavenel {

inline const QColor kTransparentTextBack{200, 200, 200};

// dialog/frame_geometry.h for Qt's sizes.
int backgroundScale(QSize picture, QSize window);

// The dialog background: bitmap 252, or a soft sky gradient when missing.
QImage loadBackgroundPicture();
// Icon id as a 32 x 32 pixmap; a drawn stand-in when the resource is missing.
QPixmap loadDialogIcon(int id);

struct DialogFonts {
  QFont link;     // Arial, 14 pixels, bold: link buttons
  QFont control;  // Arial, 12 pixels, bold: every control, list titles
  QFont window;   // Arial, 12 pixels, normal: the dialog windows themselves
  DialogFonts();
};

// Paints the part of the background that lies under widget, the picture
// anchored at frame's top-left corner.
void paintBackground(QPainter& painter, const QWidget& frame, const QWidget& widget, const QImage& picture);

// Draws the owner-drawn buttons (widgets with the "ownerDrawn" property):
// link buttons, the arrow buttons, the program icon and the version text.
class OwnerDrawnButtons : public QObject {
 public:
  OwnerDrawnButtons(const DialogFonts& fonts, QObject* parent);
  // Takes over painting of every owner-drawn button inside root.
  void adopt(QWidget& root);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paint(QWidget& button);

  const DialogFonts& fonts_;
  QPixmap programIcon_, insertIcon_, removeIcon_;
};

}  // namespace wavenel
