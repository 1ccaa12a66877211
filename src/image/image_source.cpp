#include "image/image_source.h"

#include <algorithm>
#include <cstring>

#include "library/flag_archive.h"
#include "image/image_decoders.h"

namespace wavenel {
std::optional<ImageSource> openImageSource(const ResourceModule& module, const std::string& name) {
  return openImageSource(module, name, [&name] { return ReadOnlyFile::openRegular(name); });
}

std::optional<ImageSource> openImageSource(const ResourceModule& module, const std::string& name,
                                           const std::function<ReadOnlyFile()>& openLoose) {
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
  ReadOnlyFile file = openLoose();
  if (!file.isOpen()) return std::nullopt;
  source.file = std::make_unique<FileReader>(std::move(file));
  return source;
}

std::size_t FileReader::read(void* out, std::size_t count) {
  auto* to = static_cast<unsigned char*>(out);
  std::size_t done = std::min(count, end_ - begin_);
  if (done > 0) std::memcpy(to, buffer_.data() + begin_, done);
  begin_ += done;
  if (done == count) return done;
  // Up to the size the file had when opened, so that the last read is not
  // followed by one that only finds the end; past it, whatever has grown.
  const auto upToSize = [&](std::size_t wanted) {
    const std::int64_t left = file_.size() - next_;
    return left > 0 ? std::min(wanted, static_cast<std::size_t>(left)) : wanted;
  };
  // A request as large as a refill goes straight to the caller's memory.
  const std::size_t refill = next_ == 0 ? kFirstRead : kBuffer;
  if (count - done >= refill) {
    const std::size_t n = file_.readAt(next_, to + done, upToSize(count - done));
    next_ += static_cast<std::int64_t>(n);
    return done + n;
  }
  if (buffer_.size() < refill) buffer_.resize(refill);
  begin_ = 0;
  end_ = file_.readAt(next_, buffer_.data(), upToSize(refill));
  next_ += static_cast<std::int64_t>(end_);
  const std::size_t n = std::min(count - done, end_);
  std::memcpy(to + done, buffer_.data(), n);
  begin_ = n;
  return done + n;
}

std::span<const unsigned char> FileReader::head(std::size_t count) {
  if (next_ == 0) {
    buffer_.resize(kFirstRead);
    end_ = file_.readAt(0, buffer_.data(), kFirstRead);
    next_ = static_cast<std::int64_t>(end_);
    begin_ = 0;
  }
  // The buffer still holds the file from its first byte on.
  if (begin_ != 0 || next_ != static_cast<std::int64_t>(end_)) return {};
  return {buffer_.data(), std::min(count, end_)};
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
