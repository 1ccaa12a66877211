// The archive builder's picture work: drawing an SVG flag at full size and
// encoding it as PNG, with the builder's three row filters beside libpng's
// own trial of all five (the simplified writing interface).
#include <benchmark/benchmark.h>
#include <png.h>

#include "flagpack/pack_cache.h"
#include "flagpack/pack_raster.h"

namespace {

using namespace wavenel::pack;

const std::string& flagSvg() {
  static const std::string svg = readText(WAVENEL_BENCH_FLAG);
  return svg;
}

const Image& fullFlag() {
  static const Image image = [] {
    int width = 0, height = 0;
    fitSize(svgSize(flagSvg()), 1024, width, height);
    return renderSvg(flagSvg(), width, height);
  }();
  return image;
}

void BM_RenderFullSize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(renderSvg(flagSvg(), 1024, 683));
}
BENCHMARK(BM_RenderFullSize)->Unit(benchmark::kMillisecond);

void BM_RenderIcon64(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(renderIcon(flagSvg(), 64));
}
BENCHMARK(BM_RenderIcon64)->Unit(benchmark::kMillisecond);

void BM_EncodeBuilderFilters(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) size = encodePng(fullFlag()).size();
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeBuilderFilters)->Unit(benchmark::kMillisecond);

void BM_EncodeAllFiltersTried(benchmark::State& state) {
  const Image& image = fullFlag();
  std::vector<unsigned char> rgb;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) rgb.insert(rgb.end(), &image.rgba[i], &image.rgba[i + 3]);
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGB;
  // One encode per iteration into a buffer big enough for any result.
  std::vector<unsigned char> out(PNG_IMAGE_PNG_SIZE_MAX(info));
  png_alloc_size_t size = 0;
  for (auto _ : state) {
    png_image encoder = info;
    size = out.size();
    if (!png_image_write_to_memory(&encoder, out.data(), &size, 0, rgb.data(), 0, nullptr))
      state.SkipWithError("encode failed");
    png_image_free(&encoder);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeAllFiltersTried)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
