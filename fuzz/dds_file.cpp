// The DDS header checks on bytes of any content, then every level the
// texture store would copy, read byte by byte where the checks say it is.

#include <span>

#include "fuzz_input.h"
#include "scene/dds_file.h"

using namespace wavenel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kDdsDataOffset) return 0;
  const std::span<const std::uint8_t> all(data, size);
  const SurfaceDesc desc = parseDdsHeader(all.subspan<4, kDdsHeaderBytes>());
  const std::span<const std::uint8_t> levels = all.subspan(kDdsDataOffset);
  if (!ddsDataMatches(desc, levels.size())) return 0;
  std::size_t at = 0;
  for (std::uint32_t level = 0; level < ddsLevelCount(desc); ++level) {
    const std::optional<std::size_t> bytes = ddsLevelBytes(desc, level);
    if (!bytes || *bytes > levels.size() - at) __builtin_trap();  // the checks passed a level past the data
    std::uint64_t sum = 0;
    for (std::uint8_t b : levels.subspan(at, *bytes)) sum += b;
    fuzz::consume(sum);
    at += *bytes;
  }
  return 0;
}
