#pragma once

// The built viewer's CPU share of one core (all its threads, llvmpipe's too) while its window is
// seen and while it is fully covered (hidden from everybody, on an X server without a
// compositor), at the initial view and at an all-interior one.
struct HiddenCost {
  double InitialSeen, InitialHidden, InteriorSeen, InteriorHidden;
};

HiddenCost MeasureHiddenCost(double seconds);
