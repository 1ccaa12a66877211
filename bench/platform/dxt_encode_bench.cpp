// A 1024 x 512 level of a photo-like picture coded as DXT1 and DXT5 by
// our own blocks (the Windows build's), against libsquish (the Linux
// build's) coding the same pixels: the ratio of the times is what to read.
// libsquish spreads its blocks over threads, so its CPU time counts only
// a share of its work; the wall time is the one to compare.
#include <benchmark/benchmark.h>

#include <squish.h>

#include <vector>

#include "platform/dxt/block_codec.h"
#include "platform/dxt/test_pictures.h"  // tests/platform/dxt

namespace wavenel {
namespace {

const test::RgbaPicture& picture() {
  static const test::RgbaPicture p = test::photoLikePicture(1024, 512);
  return p;
}

void ownBlocks(benchmark::State& state, FormatKind kind) {
  std::vector<std::uint8_t> blocks(formatLevelSize(kind, 1024, 512));
  for (auto _ : state) {
    dxt::encodeLevel(kind, picture().rgba.data(), 1024, 512, blocks.data());
    benchmark::DoNotOptimize(blocks.data());
  }
}

void squishBlocks(benchmark::State& state, int flags, FormatKind kind) {
  std::vector<std::uint8_t> blocks(formatLevelSize(kind, 1024, 512));
  for (auto _ : state) {
    squish::CompressImage(picture().rgba.data(), 1024, 512, blocks.data(), flags);
    benchmark::DoNotOptimize(blocks.data());
  }
}

BENCHMARK_CAPTURE(ownBlocks, dxt1, FormatKind::Dxt1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(squishBlocks, dxt1, squish::kDxt1, FormatKind::Dxt1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ownBlocks, dxt5, FormatKind::Dxt5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(squishBlocks, dxt5, squish::kDxt5, FormatKind::Dxt5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wavenel

BENCHMARK_MAIN();
