#include "dialog/dialog_model_fixture.h"

#include <span>
#include <string>

#include "dialog/dialog_session.h"
#include "flagpack/archive_writer.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "image/image_fixtures.h"
#include "photos/photo_folder.h"
#include "library/text_pool.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {

pack::Bytes modelArchive() {
  pack::ArchiveWriter w;
  w.head("Wavenel dialog model flags");
  std::vector<pack::Word> words = {{0, 1000, 1, "Name"}};
  for (int i = 1; i <= kModelFlags; ++i) {
    const std::string name = "Flag" + std::to_string(i);
    const auto red = static_cast<unsigned char>(30 * i);
    w.file(name + ".png", solidPng(30, 20, red));
    if (i != kFlagWithoutIcons) {
      w.file(name + "-64.png", solidPng(64, 64, red));
      w.file(name + "-32.png", solidPng(32, 32, red));
      w.file(name + "-16.png", solidPng(16, 16, red));
    }
    w.flag({i, 0, name + ".png", name + "-64.png", name + "-32.png", name + "-16.png", {{1000, 20000 + i}}});
    words.push_back({0, 20000 + i, 2, "Land " + std::to_string(i)});
  }
  w.file("Folder.png", solidPng(32, 32, 200));
  struct Folder {
    std::int32_t id;
    const char* title;
    std::vector<std::int32_t> members;
  };
  std::vector<std::int32_t> all;
  for (int i = 1; i <= kModelFlags; ++i) all.push_back(i);
  std::int32_t word = 30000;
  for (const Folder& f : {Folder{kFolderAll, "All", all}, Folder{kFolderMyPhotos, "My Photos", {}},
                          Folder{kPairFolder, "Pair", {3, 4}}}) {
    w.folder({f.id, 0, "Folder.png", "Folder.png", "Folder.png", {{1000, ++word}}, f.members});
    words.push_back({0, word, 2, f.title});
  }
  w.words(words);
  return w.archive();
}

}  // namespace

std::vector<unsigned char> solidPng(int width, int height, unsigned char red) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    ImageBytes row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), {red, 90, 40});
    picture.rows.push_back(row);
  }
  return encodePng(picture);
}

DialogModelTest::DialogModelTest()
    : config("XDG_CONFIG_HOME", (dir / "config").string()), data("XDG_DATA_HOME", (dir / "data").string()) {}

void DialogModelTest::SetUp() {
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
  clearPhotos();
  initTexts(dir.path());  // no language module here
  settings() = SaverSettings{};
  buildDisplay() = false;
  writeFile(dir / "flags.archive", modelArchive());
  loadArchive((dir / "flags.archive").string());
  scanPhotos(photoFolderPath());
  setFlagSet({1, 2, 3});
}

void DialogModelTest::TearDown() {
  clearPhotos();
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
}

std::vector<std::int32_t> DialogModelTest::flagSet() const {
  return {catalog().flagSet.ids.begin(), catalog().flagSet.ids.end()};
}

void DialogModelTest::setFlagSet(const std::vector<std::int32_t>& ids) {
  IdList list;
  list.ids.assign(ids.begin(), ids.end());
  storeList(&list, std::span<std::int32_t>(settings().flagSet));
  catalog().flagSet = list;
}

}  // namespace wavenel::test
