// The Real operations beside the same operations in double.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/real.h"

#include "spread.h"

namespace twosets {
namespace {

// Times arithmetic, square root, truncation, conversion and comparison on Real and on double, so
// the two can be read side by side. Each benchmark passes a small lambda to Run, which feeds it
// entries from a per-type table that OperandsOf builds on first use. Apart from that table and the
// overloads of TruncOf and SqrtOf, both types go through the same templates, so the loop and
// indexing costs weigh on both.
constexpr size_t kOperands = 256;

// Operands of the sizes the program meets: coordinates, squared distances, fractions; all
// positive and non-zero, so that every operation is valid on every pair.
template <typename T>
struct Operands {
  std::array<T, kOperands> a;
  std::array<T, kOperands> b;
  std::array<int32_t, kOperands> n;

  Operands() {
    uint32_t s = 7;
    // Returns 1 to span, never 0: the remainder is at most span - 1. The multiplication wraps
    // modulo 2^32, and the shift drops the low bits, which vary least in such a generator.
    const auto next = [&s](uint32_t span) {
      s = s * 1664525u + 1013904223u;
      return static_cast<int32_t>(1 + (s >> 8) % span);
    };
    for (size_t i = 0; i < kOperands; ++i) {
      n[i] = next(400000);
      // From 1/1000 up to 400000, so the cast to int32_t in TruncOf stays in range.
      a[i] = T(next(400000)) / T(next(1000));
      // From 1/7 up to 640, so the divisor in BM_Div is not zero.
      b[i] = T(next(640)) / T(next(7));
    }
  }
};

template <typename T>
const Operands<T>& OperandsOf() {
  // Built on the first call and then shared by the type's benchmarks. Run calls this before its
  // loop, so the building is not timed.
  static const Operands<T> operands;
  return operands;
}

int32_t TruncOf(Real x) { return Trunc(x); }
int32_t TruncOf(double x) { return static_cast<int32_t>(x); }
Real SqrtOf(Real x) { return Sqrt(x); }
double SqrtOf(double x) { return std::sqrt(x); }

// Runs op on one operand pair per iteration, going round the table.
template <typename T, typename Op>
void Run(benchmark::State& state, Op op) {
  const Operands<T>& v = OperandsOf<T>();
  size_t i = 0;
  for (auto _ : state) {
    // Without DoNotOptimize the compiler could drop an operation whose result is unused.
    benchmark::DoNotOptimize(op(v, i));
    i = (i + 1) % kOperands;
  }
}

template <typename T>
void BM_Add(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return v.a[i] + v.b[i]; });
}
template <typename T>
void BM_Sub(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return v.a[i] - v.b[i]; });
}
template <typename T>
void BM_Mul(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return v.a[i] * v.b[i]; });
}
template <typename T>
void BM_Div(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return v.a[i] / v.b[i]; });
}
template <typename T>
void BM_Sqrt(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return SqrtOf(v.a[i]); });
}
template <typename T>
void BM_Trunc(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return TruncOf(v.a[i]); });
}
template <typename T>
void BM_FromInt(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return T(v.n[i]); });
}
template <typename T>
void BM_Compare(benchmark::State& state) {
  Run<T>(state, [](const Operands<T>& v, size_t i) { return v.a[i] < v.b[i]; });
}

BENCHMARK_TEMPLATE(BM_Add, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Add, double)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Sub, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Sub, double)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Mul, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Mul, double)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Div, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Div, double)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Sqrt, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Sqrt, double)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Trunc, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Trunc, double)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_FromInt, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_FromInt, double)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Compare, Real)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_Compare, double)->Apply(WithSpread);

}  // namespace
}  // namespace twosets
