#pragma once
// A benchmark's runs reported as their median and range (lowest and highest
// run besides the mean and spread), not as the last run: on a shared machine
// one run says little. Use: BENCHMARK(...)->Repetitions(n)->Apply(MedianAndRange).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline void MedianAndRange(benchmark::internal::Benchmark* b) {
  b->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
