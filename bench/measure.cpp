/*
 * Turns clock readings, sample lists and the kernel's CPU counters into the figures the benchmarks
 * print. It keeps no state between calls. A caller takes CpuTimeNow before and after its work and
 * hands both readings to OthersShare, which uses only their differences.
 */
#include "bench/measure.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("no measurements");
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  const double median =
      values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  const std::size_t last = values.size() - 1;
  // Both quartiles sit equally far from the ends: 21 values give elements 5 and 15, 4 values give
  // 0 and 3.
  return {median, values[last / 4], values[last - last / 4], values.front(), values.back()};
}

namespace {

double Seconds(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }

}  // namespace

CpuTime CpuTimeNow() {
  // The first line of /proc/stat: "cpu" and the time of all cores in user, nice, system, idle,
  // iowait, irq, softirq and steal, in clock ticks.
  std::ifstream stat("/proc/stat");
  std::string cpu;
  double ticks[8] = {};
  stat >> cpu;
  for (double& field : ticks) stat >> field;
  const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  for (double field : ticks) total += field;
  // Waiting for I/O counts as idle time here.
  const double idle = ticks[3] + ticks[4];

  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  const double own = Seconds(self.ru_utime) + Seconds(self.ru_stime) + Seconds(children.ru_utime) +
                     Seconds(children.ru_stime);
  return {(total - idle) * tick, total * tick, own};
}

double OthersShare(const CpuTime& before, const CpuTime& after) {
  // With 12 s busy, 10 s of them its own, and 40 s in total, the share is 2 / 40 = 0.05. The two
  // sources are not read at one instant, so a slightly negative difference is possible and becomes
  // 0.
  const double others = (after.MachineBusy - before.MachineBusy) - (after.Own - before.Own);
  return std::max(0.0, others / (after.MachineTotal - before.MachineTotal));
}
