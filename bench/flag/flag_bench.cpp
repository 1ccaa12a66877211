// The flag model's per-frame work: cloth steps against a straightforward
// transcription of the same step, the vertex update, and the tile build.

#include <benchmark/benchmark.h>

#include <memory>

#include "flag/cloth_simulation.h"
#include "flag/flag_cloth.h"
#include "flag/wind.h"
#include "flag/flag_fixtures.h"
#include "platform/clock.h"
#include "flag/reference_cloth.h"

namespace wavenel {
namespace {

// A cloth of the given columns (the widest by default), settled and under a steady wind.
std::unique_ptr<ClothSimulation> windyCloth(int columns = kClothMaxColumns) {
  auto cloth = std::make_unique<ClothSimulation>();
  cloth->setColumns(columns);
  cloth->resetCloth();
  cloth->wind = {1.09, 0.109, 0.2};
  return cloth;
}

// Both steps over the same grid sizes: the widest, the one before the first
// image, and a narrow one.
void clothSizes(benchmark::internal::Benchmark* b) { b->ArgName("columns")->Arg(60)->Arg(34)->Arg(12); }

void BM_StepCloth(benchmark::State& state) {
  auto cloth = windyCloth(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    cloth->stepCloth();
    benchmark::DoNotOptimize(cloth->position.x[100]);
  }
}
BENCHMARK(BM_StepCloth)->Apply(clothSizes);

void BM_StepClothBaseline(benchmark::State& state) {
  auto cloth = windyCloth(static_cast<int>(state.range(0)));
  test::ReferenceCloth reference(*cloth);
  for (auto _ : state) {
    reference.step();
    benchmark::DoNotOptimize(reference.nodes[100].position.x);
  }
}
BENCHMARK(BM_StepClothBaseline)->Apply(clothSizes);

// The widest flag (4:1) at the highest level the budget allows.
std::unique_ptr<FlagCloth> widestFlag(ClothSimulation& cloth) {
  auto flag = std::make_unique<FlagCloth>(true, cloth);
  flag->showImage("flag.png", test::gradientImage(1024, 256));
  flag->setSubdivision(2);
  return flag;
}

void BM_UpdateClothVertices(benchmark::State& state) {
  auto cloth = windyCloth();
  auto flag = widestFlag(*cloth);
  for (int s = 0; s < 200; ++s) cloth->stepCloth();
  for (auto _ : state) {
    flag->updateClothVertices();
    benchmark::DoNotOptimize(flag->tiles.drawVertices.data());
  }
  state.counters["vertices"] = flag->mesh.vertexCount;
}
BENCHMARK(BM_UpdateClothVertices);

void BM_BuildTiles(benchmark::State& state) {
  auto cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag(true, *cloth);
  flag.showImage("flag.png", test::gradientImage(1024, 512));
  for (auto _ : state) {
    flag.buildTiles(kTileSize);
    benchmark::DoNotOptimize(flag.tiles.stream.data());
  }
  state.counters["tiles"] = static_cast<double>(flag.tiles.tiles.size());
}
BENCHMARK(BM_BuildTiles);

// One frame of the widest flag at the most steps a frame runs: wind, 20
// steps, vertex update.
void BM_FlagFrameAt20Steps(benchmark::State& state) {
  auto cloth = windyCloth();
  auto flag = widestFlag(*cloth);
  WindState wind;
  ManualClock clock(1000);
  RuntimeRandom random(7);
  const WindInput input{{}, WindMode::Hurricane, ViewMode::Scenic};
  for (auto _ : state) {
    clock.advance(100);
    updateWind(wind, *cloth, input, clock, random);
    for (int s = 0; s < 20; ++s) cloth->stepCloth();
    flag->updateClothVertices();
    benchmark::DoNotOptimize(flag->tiles.drawVertices.data());
  }
}
BENCHMARK(BM_FlagFrameAt20Steps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wavenel

BENCHMARK_MAIN();
