// The shell's own CPU cost per second of a frame-limited run (timer thread,
// message handling, on-screen text) with the base scene hooks, against a
// loop that only waits for the same 16 ms ticks.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/event_pump.h"
#include "platform/text_renderer.h"
#include "recording_host.h"
#include "shell/render_shell.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

// Text goes into a CPU frame as it would into the back buffer.
class TextHost : public test::RecordingHost {
 public:
  void drawText(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour, bool name) override {
    TextMask mask = (name ? nameFont : plainFont).render(text);
    blendMask(mask, x, y, colour, frame.data(), 1280, 720, 1280);
  }
  void measureText(const std::string& text, bool name, std::int32_t& w, std::int32_t& h) override {
    int width = 0, height = 0;
    (name ? nameFont : plainFont).measure(text, width, height);
    w = width;
    h = height;
  }
  RenderSize renderSize() const override { return {1280, 720, 32}; }
  TextRenderer nameFont{{"Times New Roman", 13, true}};
  TextRenderer plainFont{{"Arial", 9, false}};
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(1280 * 720);
};

constexpr auto kRun = std::chrono::milliseconds(1000);

void BM_ShellFrameLimitedSecond(benchmark::State& state) {
  // With video up (as in a run), waiting for events blocks on the display
  // connection instead of polling.
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  settings() = SaverSettings{};
  settings().mSecPerFrame = 16;
  TextHost host;
  RenderShell shell(host);
  shell.setStatistics(true);
  shell.handleMessage({MessageKind::Activate, static_cast<std::uint32_t>(ActivateKind::Active)});
  shell.pause(false);
  for (auto _ : state) {
    EventPump pump;
    pump.setFrameTimer(16);
    const auto end = std::chrono::steady_clock::now() + kRun;
    int frames = 0;
    while (std::chrono::steady_clock::now() < end) {
      WindowMessage m;
      bool quit = false;
      int code = 0;
      if (!pump.next(m, true, quit, code)) continue;
      shell.handleMessage(m);
      ++frames;
    }
    pump.setFrameTimer(0);
    state.counters["ticks"] = frames;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_ShellFrameLimitedSecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareTickSecond(benchmark::State& state) {
  for (auto _ : state) {
    auto next = std::chrono::steady_clock::now();
    const auto end = next + kRun;
    int ticks = 0;
    while (next < end) {
      next += std::chrono::milliseconds(16);
      std::this_thread::sleep_until(next);
      ++ticks;
    }
    state.counters["ticks"] = ticks;
  }
}
BENCHMARK(BM_BareTickSecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wavenel

BENCHMARK_MAIN();
