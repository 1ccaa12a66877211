#include "image/image_png_writer.h"

#include <png.h>

#include <csetjmp>
#include <string_view>
#include <vector>

#include "platform/file_replacement.h"

namespace wavenel {
namespace {

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<FileReplacement*>(png_get_io_ptr(png));
  if (!out->write(std::string_view(reinterpret_cast<const char*>(data), length))) png_error(png, "Write Error");
}

void noFlush(png_structp) {}

// False when libpng fails (it jumps back here); holds nothing that needs
// a destructor.
bool encode(png_structp png, png_infop info, FileReplacement& out, const Bitmap& bitmap, std::vector<png_byte>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, writeBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()), static_cast<png_uint_32>(bitmap.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.height(); ++y) {
    auto pixels = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(x)];
      row[3 * static_cast<std::size_t>(x)] = static_cast<png_byte>(p >> 16);
      row[3 * static_cast<std::size_t>(x) + 1] = static_cast<png_byte>(p >> 8);
      row[3 * static_cast<std::size_t>(x) + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool writePngFile(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.empty()) return false;
  // A new file beside the path, renamed over it once whole: a failed write
  // removes only that file, never what the path named before.
  FileReplacement out(path, FileReaders::Everyone);
  if (!out.isOpen()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<std::size_t>(bitmap.width()) * 3);
  const bool ok = png && info && encode(png, info, out, bitmap, row);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return ok && out.commit();
}

}  // namespace wavenel
