// Each page drawn as the user sees it. With WAVENEL_SCREENSHOT_DIR set the
// pictures are saved there (run under Xvfb with QT_QPA_PLATFORM=xcb to see
// them through the X server).

#include <QImage>
#include <QListView>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "config/dialog_look.h"
#include "config/flags_page.h"
#include "dialog_fixture.h"
#include "photos/photo_folder.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {

class DialogPictureTest : public DialogTest {};

TEST_F(DialogPictureTest, EveryPageDrawsOverTheBackground) {
  const char* folder = std::getenv("WAVENEL_SCREENSHOT_DIR");
  setFlagSet({1, 5, 9, 60003, 12, 17});
  for (const char* name : {"beach.png", "harbour.png"})
    writeFile(std::filesystem::path(photoFolderPath()) / name, pngBytes(paintedFlag(3, 48, 32)));
  clearPhotos();
  scanPhotos(photoFolderPath());
  struct Shot {
    int page;
    const char* name;
    int folder;
  };
  for (Shot shot : {Shot{kOptionsPage, "options", 0}, Shot{kFlagsPage, "flags", 0}, Shot{kFlagsPage, "photos", 1},
                    Shot{kHelpPage, "help", 0}, Shot{kAboutPage, "about", 0}}) {
    settings().selectedFolder = shot.folder;
    auto dialog = openDialog(shot.page);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    if (shot.page == kFlagsPage && shot.folder == 0) {
      QListView& flags = dialog->flagsPage()->list(ListKind::Flag);
      flags.setCurrentIndex(flags.model()->index(6, 0));
    }
    QTest::qWait(50);
    const QImage picture = dialog->grab().toImage();
    // The pages fit the frame with room for the buttons below the tabs.
    EXPECT_GE(picture.width(), 560) << shot.name;
    EXPECT_GE(picture.height(), 380) << shot.name;
    // The frame's corner shows the background picture, not a plain window colour.
    const QImage background = loadBackgroundPicture();
    EXPECT_EQ(picture.pixel(1, 1), background.pixel(0, 0)) << shot.name;
    if (folder) picture.save(QString(folder) + "/" + shot.name + ".png");
  }
}

}  // namespace
}  // namespace wavenel::test
