#include "scene/scene_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "scene/scene_state.h"
#include "scene/texture_store.h"

namespace wavenel::test {

void SceneTest::SetUp() {
  sceneState() = SceneState{};
  dir.emplace();
  config.emplace("XDG_CONFIG_HOME", (*dir / "config").string());
  previousFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir->path());
}

void SceneTest::TearDown() {
  stopApp();
  destroyCloths();  // the next test starts with fresh ones
  std::filesystem::current_path(previousFolder);
  config.reset();
  dir.reset();
}

FlagSaverApp& SceneTest::startApp(int width, int height) {
  host = std::make_unique<SceneTestHost>(width, height);
  app = std::make_unique<FlagSaverApp>(*host, clock);
  app->randomSeed = 7;
  app->fatalExit = [](int code) { FAIL() << "the scene would end the program with " << code; };
  host->attach(app.get());
  return *app;
}

void SceneTest::stopApp() {
  if (app && host && host->running()) {
    app->releaseDeviceResources();
    host->releaseRun();
    app->releaseSceneObjects(true);
  }
  app.reset();
  host.reset();
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<unsigned char> encode(int width, int height, bool alpha, const std::function<std::uint32_t(int, int)>& c) {
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  std::vector<unsigned char> row(std::size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::size_t k = 0;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = c(x, y);
      row[k++] = std::uint8_t(p >> 16), row[k++] = std::uint8_t(p >> 8), row[k++] = std::uint8_t(p);
      if (alpha) row[k++] = std::uint8_t(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::vector<unsigned char> pngBytes(int width, int height, const std::function<std::uint32_t(int, int)>& colour,
                                    bool alpha) {
  return encode(width, height, alpha, colour);
}

void writePng(const std::filesystem::path& path, const Bitmap& b) {
  writeFile(path, encode(b.width(), b.height(), false, [&](int x, int y) { return b.pixel(x, y); }));
}

void keepPicture(const std::string& name, const Bitmap& bitmap) {
  if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR")) writePng(std::filesystem::path(folder) / name, bitmap);
}

}  // namespace wavenel::test
