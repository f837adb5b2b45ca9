// The graphics library's operations on the virtual device's screen.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"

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

void BM_OutTextXY(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) OutTextXY(40, 20, "12 3456 789");
  state.SetItemsProcessed(state.iterations() * 11);
}
BENCHMARK(BM_OutTextXY)->Apply(WithSpread);

}  // namespace
}  // namespace twosets
