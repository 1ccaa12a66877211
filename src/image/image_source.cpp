#include "image/image_source.h"

#include "library/flag_archive.h"
#include "image/image_decoders.h"

namespace wavenel {
std::optional<ImageSource> openImageSource(const ResourceModule& module, const std::string& name) {
  ImageSource source;
  int index = findArchiveFile(name);
  if (index >= 0) {
    auto bytes = readArchiveFile(index);
    if (bytes && !bytes->empty()) {
      source.archiveBytes = std::move(*bytes);
      return source;
    }
  }
  auto resource = module.find("RCDATA", name);
  if (resource && !resource->empty()) {
    source.resource = *resource;
    return source;
  }
  source.file = openRegularFile(name);
  if (source.file) return source;
  return std::nullopt;
}

bool hasExtension(std::string_view name, std::initializer_list<std::string_view> extensions) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view extension = name.substr(dot);
  for (std::string_view e : extensions)
    if (equalsIgnoringCase(extension, e)) return true;
  return false;
}

namespace {

bool within(std::uint64_t width, std::uint64_t height, std::int32_t side, std::int64_t pixels) {
  const auto most = static_cast<std::uint64_t>(side);
  return width > 0 && height > 0 && width <= most && height <= most &&
         width * height <= static_cast<std::uint64_t>(pixels);
}

}  // namespace

bool withinImageLimits(std::uint64_t width, std::uint64_t height) {
  return within(width, height, kMaxImageSide, kMaxImagePixels);
}

bool withinHardLimits(std::uint64_t width, std::uint64_t height) {
  return within(width, height, kHardImageSide, kHardImagePixels);
}

bool withinScaledLimits(std::uint64_t width, std::uint64_t height) {
  return within(width, height, kScaledImageSide, kScaledImagePixels);
}

std::uint32_t reductionFactor(std::uint64_t width, std::uint64_t height) {
  if (withinImageLimits(width, height) || !withinHardLimits(width, height)) return 1;
  std::uint32_t f = 2;
  while (!withinScaledLimits((width + f - 1) / f, (height + f - 1) / f)) ++f;
  return f;
}

}  // namespace wavenel
