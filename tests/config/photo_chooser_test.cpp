#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>

#include "config/photo_chooser.h"
#include "dialog_fixture.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

class PhotoChooserTest : public DialogTest {
 protected:
  // Runs the chooser; pick acts on the open-file dialog once it shows.
  template <typename Pick>
  std::vector<std::string> choose(Pick pick) {
    QTimer::singleShot(0, [pick] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      pick(*dialog);
    });
    return fileDialogChooser(nullptr)(PhotoChooserRequest{});
  }
};

TEST_F(PhotoChooserTest, OffersPicturesAndReturnsTheFolderWithTheNames) {
  const fs::path source = dir / "pictures";
  fs::create_directories(source);
  for (const char* name : {"one.png", "two.JPG", "notes.txt"}) writeFile(source / name, std::string("x"));
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  std::vector<std::string> chosen = choose([&](QFileDialog& d) {
    filters = d.nameFilters();
    mode = d.fileMode();
    d.setDirectory(QString::fromStdString(source.string()));
    d.selectFile("\"one.png\" \"two.JPG\"");
    static_cast<QDialog&>(d).accept();  // the file dialog checks the choice as OK does
  });
  EXPECT_EQ(filters, QStringList{"Pictures (*.JPG *.PNG *.HEIC *.HEIF *.AVIF *.WEBP)"});
  EXPECT_EQ(mode, QFileDialog::ExistingFiles);
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(fs::path(chosen[0]), source);
  EXPECT_EQ(chosen[1], "one.png");
  EXPECT_EQ(chosen[2], "two.JPG");

  chosen = choose([&](QFileDialog& d) {
    d.setDirectory(QString::fromStdString(source.string()));
    d.selectFile("one.png");
    static_cast<QDialog&>(d).accept();  // the file dialog checks the choice as OK does
  });
  EXPECT_EQ(chosen, (std::vector<std::string>{(source / "one.png").string()}));

  EXPECT_TRUE(choose([](QFileDialog& d) { d.reject(); }).empty());
}

}  // namespace
}  // namespace wavenel::test
