// Whole sessions on the virtual device: both entries, the four screens, the exit.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "analysis/program.h"
#include "devices/virtual/virtual_device.h"

#include "spread.h"

namespace twosets {
namespace {

// A fixed scatter of n points over the plot area, the same in every run.
void ClickSet(VirtualDevice& device, int n, uint32_t seed) {
  uint32_t s = seed;
  const auto next = [&s](int span) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<uint32_t>(span));
  };
  for (int k = 0; k < n; ++k) device.Click(30 + next(581), 30 + next(421));
  // A full set ends the entry by itself; its last pass still asks for input once.
  if (n >= 100) {
    device.Wait(10);
  } else {
    device.RightClick();
  }
}

void BM_Session(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    VirtualDevice device;
    ClickSet(device, n, 1);
    ClickSet(device, n, 2);
    device.Enter().Enter().Enter().Enter();
    state.ResumeTiming();
    const int code = RunProgram(device);
    if (code != 0) {
      state.SkipWithError("the session did not end with exit code 0");
      break;
    }
  }
  state.SetLabel("points in each set");
}
BENCHMARK(BM_Session)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Apply(WithSpread);

}  // namespace
}  // namespace twosets
