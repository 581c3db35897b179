#pragma once

#include <chrono>
#include <vector>

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start);

// The median of repeated measurements, with the smallest and largest.
struct Spread {
  double Median;
  double Min;
  double Max;
};

Spread SpreadOf(std::vector<double> values);

// Repeats a measurement and summarises the results.
Spread Repeat(int times, auto measure) {
  std::vector<double> values;
  for (int i = 0; i < times; ++i) values.push_back(measure());
  return SpreadOf(std::move(values));
}
