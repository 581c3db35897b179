#pragma once

#include <chrono>
#include <utility>
#include <vector>

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start);

// The median of repeated measurements, the middle half around it and the extremes.
struct Spread {
  double Median;
  double LowQuartile;
  double HighQuartile;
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

// CPU time so far, of the whole machine (all cores) and of this process with its waited-for
// children, in seconds.
struct CpuTime {
  double MachineBusy;
  double MachineTotal;
  double Own;
};

CpuTime CpuTimeNow();

// The share of the machine's CPU time between the two readings that other processes used.
double OthersShare(const CpuTime& before, const CpuTime& after);
