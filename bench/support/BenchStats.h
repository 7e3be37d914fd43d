// The minimum and the median of a bench's measurements (times, ratios), which every
// report gives. Both expect at least one value.
#pragma once

#include <algorithm>
#include <vector>

inline double Min(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// The middle value; of an even count, the mean of the two middle ones.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
