#pragma once

#include "bench/measure.h"

// Start-up of the built viewer against its floor, a bare SDL2 program that opens the same window
// and shows one cleared frame (bench/bare_window.cpp). Each is timed from its spawn to its first
// frame reaching the X server: the first drawing to its window after which the window shows the
// expected picture (the initial view, or the bare program's colour). The two start alternately,
// the order swapping every pair, so that a change in the machine's load hits both alike, after
// one untimed start of each.
struct StartupComparison {
  Spread ViewerMs;
  Spread BareMs;
  Spread Ratio;  // viewer / bare, pair by pair
};

StartupComparison CompareStartup(int pairs);
