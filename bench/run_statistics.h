// The figures the benchmarks report from their repeated runs: the median and a percentile of a
// set of samples. Header-only; shared by bench/window/ and bench/wine/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quindo::bench {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The sample at fraction `p` (0 to 1) of the sorted samples, to the nearest one.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace quindo::bench
