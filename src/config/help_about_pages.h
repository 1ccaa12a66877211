#pragma once
// The Help page (the key list from "HELPTEXT") and the About page (version,
// platform, credits, the build text switch and the link to the maker).

#include <QObject>
#include <functional>

class QWidget;

namespace wavenel {

inline constexpr int kCommandTable = 1108, kBuildLabel = 1076, kNoticeLabel = 1143, kCreditsText = 1150;
inline constexpr const char* kBuildText = "N611.1.0.36";

// The About page's build display switch: off at start, restored by Cancel,
// never stored.
bool& buildDisplay();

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
