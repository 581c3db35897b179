/*
 * Finds the delay to the next grid point.
 */
#include "platform/tick_schedule.h"

namespace platform {

std::uint32_t TickSchedule::Advance(std::uint64_t nowMs) {
  NextMs += PeriodMs;
  // Period 16, NextMs 116, now 140: adds 16 + 16, giving 148.
  if (NextMs <= nowMs) NextMs += (nowMs - NextMs) / PeriodMs * PeriodMs + PeriodMs;
  return static_cast<std::uint32_t>(NextMs - nowMs);
}

}  // namespace platform
