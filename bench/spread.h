// The least and the greatest of a benchmark's repetitions, beside the mean and the median.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace twosets {

inline double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
inline double Greatest(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

// For Apply: adds min and max to the statistics of repeated runs.
inline void WithSpread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", Least)->ComputeStatistics("max", Greatest);
}

}  // namespace twosets
