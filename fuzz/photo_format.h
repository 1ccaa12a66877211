#pragma once
// The HEIF and WebP readers on bytes of any content: the format sniff, the
// probe, the decode at its own size and within a small bound, and the
// pixel loader, from a loose file (read where the decoder asks) and from a
// stored archive file (one memory block). Whatever decodes must hold the
// rows it claims and stay within the bound.

#include "fuzz_input.h"
#include "image/image_decoders.h"
#include "image/image_format.h"
#include "library/flag_archive.h"

namespace wavenel::fuzz {

inline void checkRows(const PixelImage& image, const ImageBound& bound) {
  const std::size_t rows = static_cast<std::size_t>(image.rowLength) * static_cast<std::size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != rows || image.rowLength != image.width * 4 ||
      image.width > bound.width || image.height > bound.height)
    __builtin_trap();
  consume(image.pixels[rows - 1]);
}

inline void readPhoto(const ResourceModule& module, const std::string& name) {
  std::optional<ImageSource> source = openImageSource(module, name);
  if (!source) return;
  const PictureFormat format = pictureFormatOf(*source);
  std::int32_t width = 0, height = 0, bits = 0;
  if (probePicture(*source, format, name, width, height, bits) == kImageOk) {
    consume(static_cast<std::uint64_t>(width) + static_cast<std::uint64_t>(height) + static_cast<std::uint64_t>(bits));
    // A header can claim a size whose decode takes seconds of the
    // fuzzer's time on any data: those are probed only.
    if (std::int64_t{width} * height > (std::int64_t{1} << 22)) return;
  }
  for (const ImageBound bound : {ImageBound{}, ImageBound{7, 5}}) {
    std::optional<ImageSource> again = openImageSource(module, name);
    PixelImage image;
    if (again && decodePicture(*again, format, name, image, bound) == kImageOk) checkRows(image, bound);
  }
  std::optional<ImageSource> found = findPixelSource(module, name);
  PixelBuffer pixels;
  if (found && decodePixelSource(*found, name, pixels, width, height)) {
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 4) __builtin_trap();
    consume(pixels.back());
  }
}

// One input, as a file of that name and as a stored archive file.
inline int readPhotoInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const ResourceModule module = ResourceModule::program();
  const std::string path = writeInput(name, data, size);
  readPhoto(module, path);
  archiveFiles().clear();
  archiveFiles().add({"stored-" + name, static_cast<std::int32_t>(size), 0, std::make_shared<const std::string>(path)});
  readPhoto(module, "stored-" + name);
  archiveFiles().clear();
  return 0;
}

}  // namespace wavenel::fuzz
