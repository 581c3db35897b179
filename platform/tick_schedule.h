#pragma once

#include <cstdint>

namespace platform {

// The frame timer's ticks on a fixed grid, PeriodMs apart. SDL reschedules a timer from the moment
// it woke, so every late wake-up would push all later ticks back (16 ms ticks came every 16.2 ms
// on average); aiming each tick at the grid keeps the rate. Grid points already passed are
// skipped, never fired in a burst.
struct TickSchedule {
  std::uint64_t NextMs = 0;  // the grid point the coming tick stands for
  std::uint32_t PeriodMs = 1;

  // For the tick firing at nowMs, a little early or late: moves on to the next grid point after
  // nowMs and returns the delay until then.
  std::uint32_t Advance(std::uint64_t nowMs);
};

}  // namespace platform
