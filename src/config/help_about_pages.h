#pragma once
// The Help page's key list and the About page's widgets (version, platform,
// credits, the build text switch and the link to the maker).

#include <QObject>
#include <functional>

#include "dialog/dialog_ids.h"
#include "dialog/help_about.h"

class QWidget;

namespace wavenel {

void setUpHelpPage(QWidget& page);

class AboutPage : public QObject {
 public:
  // link runs when the page's link button is pressed.
  AboutPage(QWidget& page, std::function<void()> link);
  void setUp();

 private:
  void showBuild();

  QWidget& page_;
};

}  // namespace wavenel
