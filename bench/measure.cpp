#include "bench/measure.h"

#include <algorithm>
#include <stdexcept>

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("no measurements");
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  const double median =
      values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return {median, values.front(), values.back()};
}
