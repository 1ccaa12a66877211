// The whole scene's frame (advance, draw, the flag's name over it, present)
// against a bare SDL and GL clear-and-swap program on a window of the same
// size, the frame that switches flags
// against an ordinary one, and a flag switch (decode,
// soft edges, grid, tiles, textures) against libpng's own decode of the
// same picture. Run under Xvfb; the device is Mesa's software rasterizer.

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "platform/sdl/gl_baseline.h"
#include "platform/render_window.h"
#include "scene/flag_saver_app.h"
#include "scene/scene_device.h"
#include "scene/scene_fixture.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace wavenel {
namespace {

// A working folder with a striped flag picture as the fallback flag.
struct Folder {
  Folder() {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    flag = test::pngBytes(1024, 512, [](int x, int y) {
      return 0xFF000000u | std::uint32_t((x * 7 + y) % 256) << 16 | std::uint32_t(y % 256) << 8 | std::uint32_t(x % 200);
    });
    test::writeFile(dir.path() / "Bonus-Strevin.png", flag);
  }
  ~Folder() { std::filesystem::current_path(previous); }
  test::TempDir dir;
  test::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
  std::filesystem::path previous;
  std::vector<unsigned char> flag;
};

// An application made and started on a test host as a run makes it, in
// a working folder of its own and with default settings.
template <class App>
struct Started {
  Started(int width, int height, bool present) : host(width, height), app(host, clock) {
    host.present = present;
    host.drawTexts = true;
    host.attach(&app);
    ok = app.create() >= 0;
  }
  Folder folder;
  bool defaults = (settings() = SaverSettings{}, true);
  ManualClock clock{1000000};
  test::SceneTestHost host;
  App app;
  bool ok = false;
};

// Frames of 16 ms; beforeFrame(app, clock) runs ahead of each timed one
// (and may pause the timing).
template <class App, class BeforeFrame>
void runFrames(benchmark::State& state, BeforeFrame beforeFrame) {
  Started<App> s(int(state.range(0)), int(state.range(1)), true);
  if (!s.ok) {
    state.SkipWithError("no device");
    return;
  }
  for (int i = 0; i < 60; ++i) s.clock.advance(16), s.app.frame();  // the first flag is up
  double worst = 0;  // seconds
  for (auto _ : state) {
    beforeFrame(s.app, s.clock);
    const auto start = std::chrono::steady_clock::now();
    s.clock.advance(16);
    s.app.frame();
    worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["max_ms"] = worst * 1000;
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

template <class App>
void runFrames(benchmark::State& state) {
  runFrames<App>(state, [](App&, ManualClock&) {});
}

void BM_SceneFrame(benchmark::State& state) { runFrames<FlagSaverApp>(state); }
BENCHMARK(BM_SceneFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The anchor: nothing but SDL and GL clearing a window of the same size and
// swapping it to the screen.
void BM_BareFrame(benchmark::State& state) {
  if (!initVideo()) return state.SkipWithError("no display");
  const auto w = int(state.range(0)), h = int(state.range(1));
  RenderWindow window("bench", 0, 0, w + kFrameLeft + kFrameRight, h + kFrameTop + kFrameBottom);
  if (!window.valid()) return state.SkipWithError("no window");
  window.show();
  GlBaseline baseline(window);
  if (!baseline.valid()) return state.SkipWithError("no GL context");
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    baseline.clearAndSwap();
    worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["max_ms"] = worst * 1000;
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_BareFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The frames of a flag switch, against the ordinary frame above: 0 the
// switching frame (it decodes the picture), 1 the next (grid, tiles and
// tile textures, the cloth laid out), 2 the first of the cloth's hanging.
void BM_SwitchFrame(benchmark::State& state) {
  runFrames<FlagSaverApp>(state, [&state](FlagSaverApp& app, ManualClock& clock) {
    state.PauseTiming();
    // Dark and past its time: the next frame switches.
    app.rotation().fade = 0;
    app.rotation().flagStartTime = clock.now() - 100000;
    for (int i = 0; i < state.range(2); ++i) clock.advance(16), app.frame();
    state.ResumeTiming();
  });
}
BENCHMARK(BM_SwitchFrame)
    ->ArgsProduct({{1280}, {720}, {0, 1, 2}})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A switch to the next flag as the rotation makes it: the picture becomes
// the flag's image, grid and tiles, the cloth hangs anew, and the next
// draw makes the tile textures.
void BM_FlagSwitch(benchmark::State& state) {
  Started<FlagSaverApp> s(1280, 720, false);
  if (!s.ok) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) {
    flagCloth().loadImage("Bonus-Strevin.png");
    clothSimulation().resetCloth();
    s.app.flagDevice().restoreTileTextures(false);
  }
}
BENCHMARK(BM_FlagSwitch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The switch's parts: 0 decode, 1 image to grid and tiles, 2 the cloth
// hung anew, 3 the tile textures made and filled.
void BM_FlagSwitchPart(benchmark::State& state) {
  Started<FlagSaverApp> s(1280, 720, false);
  if (!s.ok) {
    state.SkipWithError("no device");
    return;
  }
  const std::optional<FlagImage> decoded = decodeFlagImage("Bonus-Strevin.png");
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(decodeFlagImage("Bonus-Strevin.png")); break;
      case 1: flagCloth().showImage("Bonus-Strevin.png", *decoded); break;
      case 2: clothSimulation().resetCloth(); break;
      default:
        s.app.flagDevice().releaseTileTextures();
        s.app.flagDevice().restoreTileTextures(false);
    }
  }
}
BENCHMARK(BM_FlagSwitchPart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LibpngDecode(benchmark::State& state) {
  Folder folder;
  std::vector<unsigned char> pixels(1024 * 512 * 4);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, folder.flag.data(), folder.flag.size());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace wavenel

BENCHMARK_MAIN();
