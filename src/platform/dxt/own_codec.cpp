// The DXT levels through our own block coding (the Windows build).
#include "platform/dxt/block_codec.h"
#include "platform/dxt_codec.h"

namespace wavenel {

void compressDxtLevel(FormatKind kind, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                      std::uint8_t* blocks) {
  dxt::encodeLevel(kind, rgba, width, height, blocks);
}

void decompressDxtLevel(FormatKind kind, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                        std::uint8_t* rgba) {
  dxt::decodeLevel(kind, blocks, width, height, rgba);
}

}  // namespace wavenel
