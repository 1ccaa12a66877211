// The DXT levels through libsquish (the Linux build).
#include <squish.h>

#include "platform/dxt_codec.h"

namespace wavenel {
namespace {

int squishFlags(FormatKind kind) {
  switch (kind) {
    case FormatKind::Dxt1:
      return squish::kDxt1;
    case FormatKind::Dxt3:
      return squish::kDxt3;
    default:
      return squish::kDxt5;
  }
}

}  // namespace

void compressDxtLevel(FormatKind kind, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                      std::uint8_t* blocks) {
  squish::CompressImage(rgba, int(width), int(height), blocks, squishFlags(kind));
}

void decompressDxtLevel(FormatKind kind, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                        std::uint8_t* rgba) {
  squish::DecompressImage(rgba, int(width), int(height), blocks, squishFlags(kind));
}

}  // namespace wavenel
