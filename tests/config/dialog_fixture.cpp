#include "dialog_fixture.h"

#include <QBuffer>
#include <QPainter>
#include <cstdlib>

#include "config/help_about_pages.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "photos/photo_folder.h"
#include "library/text_pool.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {

// Qt starts once for the whole test program.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ensureDialogApplication();
  }
};
[[maybe_unused]] const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

const char* const kNames[kFixtureFlags] = {"Aurelia",  "Brevonia", "Caldera",  "Dorvik",   "Estmark", "Falloway",
                                           "Gorsland", "Halvene",  "Istria",   "Jormund",  "Kestrel", "Lumeria",
                                           "Marrow",   "Norvale",  "Ostrova",  "Pellucid", "Quillon", "Rostva"};
const char* const kCapitals[kFixtureFlags] = {"Solen",  "Vardo",  "Mirren", "Tolk",    "Hale",   "Brisk",
                                              "Ondre",  "Cass",   "Pell",   "Rune",    "Skarn",  "Velm",
                                              "Dunmor", "Aubery", "Kiel",   "Sarrow",  "Tavin",  "Wend"};
const QColor kColours[] = {QColor(200, 32, 46),  QColor(250, 250, 250), QColor(24, 72, 160), QColor(0, 130, 70),
                           QColor(252, 200, 20), QColor(20, 20, 20),    QColor(230, 110, 20), QColor(90, 170, 230)};

struct FolderRow {
  std::int32_t id;
  const char* title;
  std::vector<std::int32_t> members;
};

std::vector<FolderRow> folders() {
  std::vector<std::int32_t> all;
  for (int i = 1; i <= kFixtureFlags; ++i) all.push_back(i);
  return {{kFolderAll, "All", all},          {kFolderMyPhotos, "My Photos", {}}, {kBonus, "Bonus", {17, 18}},
          {kAmericas, "Americas", {1, 2, 3, 4}}, {kAsia, "Asia", {5, 6, 7}},      {60005, "Africa", {8, 9, 10}},
          {60006, "Europe", {11, 12, 13}},   {60007, "Oceania", {14, 15, 16}}};
}

QImage folderIcon(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 32.0;
  p.setBrush(QColor(232, 184, 72));
  p.setPen(QPen(QColor(150, 108, 30), s));
  p.drawRoundedRect(QRectF(2 * s, 8 * s, 28 * s, 20 * s), 2 * s, 2 * s);
  p.drawRect(QRectF(2 * s, 5 * s, 11 * s, 4 * s));
  p.fillRect(QRectF(9 * s, 12 * s, 14 * s, 9 * s), kColours[2]);
  p.fillRect(QRectF(9 * s, 15 * s, 14 * s, 3 * s), kColours[1]);
  return image;
}

}  // namespace

pack::Bytes pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return pack::Bytes(bytes.begin(), bytes.end());
}

// Tricolours, crosses, discs and cantons in a few colours.
QImage paintedFlag(int design, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor a = kColours[design % 8], b = kColours[(design * 3 + 1) % 8], c = kColours[(design * 5 + 2) % 8];
  const double w = width, h = height;
  switch (design % 5) {
    case 0:
      for (int i = 0; i < 3; ++i) p.fillRect(QRectF(i * w / 3, 0, w / 3 + 1, h), i == 0 ? a : i == 1 ? b : c);
      break;
    case 1:
      for (int i = 0; i < 3; ++i) p.fillRect(QRectF(0, i * h / 3, w, h / 3 + 1), i == 0 ? a : i == 1 ? b : c);
      break;
    case 2:
      p.fillRect(image.rect(), a);
      p.fillRect(QRectF(w * 0.28, 0, w * 0.14, h), b);
      p.fillRect(QRectF(0, h * 0.43, w, h * 0.14), b);
      break;
    case 3:
      p.fillRect(image.rect(), a);
      p.setBrush(b);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(w / 2, h / 2), h * 0.28, h * 0.28);
      break;
    default:
      p.fillRect(image.rect(), b);
      for (int i = 0; i < 5; i += 2) p.fillRect(QRectF(0, i * h / 5, w, h / 5), a);
      p.fillRect(QRectF(0, 0, w * 0.45, h * 0.6), c);
      break;
  }
  return image;
}

std::string fixtureTitle(std::int32_t id) {
  for (const FolderRow& f : folders())
    if (f.id == id) return f.title;
  return id >= 1 && id <= kFixtureFlags ? kNames[id - 1] : "";
}

pack::Bytes fixtureArchive() {
  pack::ArchiveWriter w;
  w.head("Wavenel test flags");
  std::vector<pack::Word> words = {{0, 1000, 1, "Name"}, {0, 1001, 1, "Capital"}};
  for (int i = 1; i <= kFixtureFlags; ++i) {
    const std::string name = "Flag" + std::to_string(i);
    w.file(name + ".png", pngBytes(paintedFlag(i, 120, 80)));
    w.file(name + "-64.png", pngBytes(paintedFlag(i, 64, 64)));
    w.file(name + "-32.png", pngBytes(paintedFlag(i, 32, 32)));
    w.file(name + "-16.png", pngBytes(paintedFlag(i, 16, 16)));
    w.flag({i, 0, name + ".png", name + "-64.png", name + "-32.png", name + "-16.png",
            {{1000, 20000 + i}, {1001, 21000 + i}}});
    words.push_back({0, 20000 + i, 2, kNames[i - 1]});
    words.push_back({0, 21000 + i, 2, kCapitals[i - 1]});
  }
  w.file("Folder.png", pngBytes(folderIcon(32)));
  w.file("Spectrum.png", pngBytes(paintedFlag(3, 32, 32)));
  std::int32_t word = 30000;
  for (const FolderRow& f : folders()) {
    w.folder({f.id, 0, "Folder.png", "Folder.png", "Folder.png", {{1000, ++word}}, f.members});
    words.push_back({0, word, 2, f.title});
  }
  w.words(words);
  return w.archive();
}

DialogTest::DialogTest()
    : config("XDG_CONFIG_HOME", (dir / "config").string()), data("XDG_DATA_HOME", (dir / "data").string()) {}

void DialogTest::SetUp() {
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
  clearPhotos();
  initTexts(dir.path());  // no language module here
  settings() = SaverSettings{};
  buildDisplay() = false;
  writeFile(dir / "flags.archive", fixtureArchive());
  loadArchive((dir / "flags.archive").string());
  scanPhotos(photoFolderPath());
  setFlagSet({1, 2, 3});
}

void DialogTest::TearDown() {
  clearPhotos();
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
}

std::unique_ptr<SettingsDialog> DialogTest::openDialog(int page, DialogOwner* owner, DisplayModeTable* modes,
                                                       PhotoChooser chooser) {
  reloadFlagSet();
  return std::make_unique<SettingsDialog>(languageModule(), SettingsDialog::Options{owner, page, modes, std::move(chooser)});
}

std::vector<std::int32_t> DialogTest::flagSet() const {
  return {catalog().flagSet.ids.begin(), catalog().flagSet.ids.end()};
}

void DialogTest::setFlagSet(const std::vector<std::int32_t>& ids) {
  IdList list;
  list.ids.assign(ids.begin(), ids.end());
  storeList(&list, std::span<std::int32_t>(settings().flagSet));
  catalog().flagSet = list;
}

}  // namespace wavenel::test
