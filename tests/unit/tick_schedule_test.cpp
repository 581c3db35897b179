#include "platform/tick_schedule.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TickSchedule, EachTickAimsAtTheNextGridPointAfterIt) {
  struct Case {
    const char* Name;
    std::uint64_t FiredAtMs;
    std::uint32_t WantDelayMs;
    std::uint64_t WantNextMs;
  };
  // The grid: 100, 116, 132, 148, ...; the tick that fires stands for 100.
  for (const Case& c : {Case{"on time", 100, 16, 116}, Case{"late", 103, 13, 116},
                        Case{"early, as SDL's millisecond rounding allows", 99, 17, 116},
                        Case{"late past two grid points, which are skipped", 140, 8, 148},
                        Case{"late onto a grid point, which counts as passed", 132, 16, 148},
                        // A delay of 0 would end SDL's timer.
                        Case{"late by exactly one period", 116, 16, 132}}) {
    TickSchedule schedule{.NextMs = 100, .PeriodMs = 16};
    EXPECT_EQ(schedule.Advance(c.FiredAtMs), c.WantDelayMs) << c.Name;
    EXPECT_EQ(schedule.NextMs, c.WantNextMs) << c.Name;
  }
}

TEST(TickSchedule, LateWakeUpsDoNotAddUp) {
  // SDL fires each tick one millisecond after the delay it was given runs out.
  TickSchedule schedule{.NextMs = 16, .PeriodMs = 16};
  std::uint64_t firedAt = 17;
  for (int tick = 1; tick < 625; ++tick) firedAt += 1 + schedule.Advance(firedAt);
  EXPECT_EQ(firedAt, 10001u) << "625 ticks of 16 ms take 10 s, plus the last one's lateness";
}

}  // namespace
}  // namespace platform
