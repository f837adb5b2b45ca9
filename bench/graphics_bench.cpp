// The graphics library's operations on the virtual device's screen, and the raster primitives
// alone at the sizes their tests draw.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <memory>

#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"
#include "graphics/painter.h"

#include "spread.h"

namespace twosets {
namespace {

// A started graphics screen for the length of one benchmark.
class Screen {
 public:
  Screen() {
    BindDevice(&device_);
    GraphStartUp();
    int16_t driver = Detect;
    int16_t mode = 0;
    InitGraph(driver, mode, "");
  }
  ~Screen() {
    GraphShutDown();
    BindDevice(nullptr);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

 private:
  VirtualDevice device_;
};

void BM_ClearDevice(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) ClearDevice();
}
BENCHMARK(BM_ClearDevice)->Apply(WithSpread);

void BM_Line(benchmark::State& state, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Screen screen;
  for (auto _ : state) Line(x1, y1, x2, y2);
}
BENCHMARK_CAPTURE(BM_Line, short, 100, 100, 110, 105)->Apply(WithSpread);
BENCHMARK_CAPTURE(BM_Line, long_diagonal, 0, 0, 639, 479)->Apply(WithSpread);
// A separator's ends far off the screen: only the visible part should cost.
BENCHMARK_CAPTURE(BM_Line, far_off_screen_crossing, -32000, -30000, 32000, 30000)
    ->Apply(WithSpread);
BENCHMARK_CAPTURE(BM_Line, far_off_screen_missing, -32000, 32000, 32000, 31000)->Apply(WithSpread);

void BM_Circle(benchmark::State& state) {
  Screen screen;
  const auto radius = static_cast<int16_t>(state.range(0));
  for (auto _ : state) Circle(320, 240, radius);
}
BENCHMARK(BM_Circle)->Arg(2)->Arg(200)->Apply(WithSpread);

// The fill colour alternates, so that every pass refills the whole area.
void FillEachPass(benchmark::State& state, int16_t x, int16_t y) {
  int16_t colour = 1;
  for (auto _ : state) {
    SetFillStyle(SolidFill, colour);
    FloodFill(x, y, 15);
    colour = static_cast<int16_t>(3 - colour);
  }
}

void BM_FloodFill_disc(benchmark::State& state) {
  Screen screen;
  SetColor(15);
  Circle(320, 240, 2);
  FillEachPass(state, 320, 240);
}
BENCHMARK(BM_FloodFill_disc)->Apply(WithSpread);

void BM_FloodFill_whole_screen(benchmark::State& state) {
  Screen screen;
  FillEachPass(state, 320, 240);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FloodFill_whole_screen)->Unit(benchmark::kMicrosecond)->Apply(WithSpread);

// Lines whose ends lie near 2^30 and at the ends of the int32 range, as the line tests draw them:
// only the visible part should cost, so all seven take microseconds. Argument: the thickness.
void BM_DrawLine_ends_near_two_to_the_thirty(benchmark::State& state) {
  constexpr int32_t kFar = 1 << 30;
  struct Ends {
    int32_t x1, y1, x2, y2;
  };
  const Ends lines[] = {
      {-kFar, -kFar + 7, kFar, kFar - 3},
      {-kFar, 200, kFar, 300},
      {kFar, -kFar + 1000, 100 - kFar, kFar},
      {300, -kFar, 301, kFar},
      {INT32_MIN, 100, INT32_MAX, 101},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MAX, INT32_MIN + 1000, INT32_MIN, INT32_MAX - 3},
  };
  const int thickness = static_cast<int>(state.range(0));
  auto video = std::make_unique<VideoMemory>();
  for (auto _ : state) {
    for (const Ends& e : lines) DrawLine(*video, e.x1, e.y1, e.x2, e.y2, 9, thickness);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(lines)));
}
BENCHMARK(BM_DrawLine_ends_near_two_to_the_thirty)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(WithSpread);

// A fill of the whole clear screen bounded by colour 15, as the flood-fill tests make it, in
// another colour (argument 4) and in the border's own colour (argument 15, where every filled
// pixel turns into border). The screen is cleared outside the timing.
void BM_FloodFill_clear_screen(benchmark::State& state) {
  const auto fill = static_cast<uint8_t>(state.range(0));
  auto video = std::make_unique<VideoMemory>();
  for (auto _ : state) {
    state.PauseTiming();
    video->pixels.fill(0);
    state.ResumeTiming();
    FloodFill(*video, 320, 240, 15, fill);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_FloodFill_clear_screen)
    ->Arg(4)
    ->Arg(15)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(WithSpread);

void BM_OutTextXY(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) OutTextXY(40, 20, "12 3456 789");
  state.SetItemsProcessed(state.iterations() * 11);
}
BENCHMARK(BM_OutTextXY)->Apply(WithSpread);

}  // namespace
}  // namespace twosets
