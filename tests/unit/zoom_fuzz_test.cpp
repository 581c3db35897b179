// Drives the zoom with random and extreme arguments: whatever a user or a caller throws at it,
// the view stays finite and keeps both extents, a right click in the window zooms out unless that
// would reach the end of float range, and the user can always zoom back out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "mandelbrot/mandelbrot_set.h"

namespace {

constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

void ExpectSound(const TMandelBrotSet& view) {
  for (float bound : {view.RealMin, view.RealMax, view.ImaginaryMin, view.ImaginaryMax})
    ASSERT_TRUE(std::isfinite(bound)) << bound;
  ASSERT_NE(view.RealMin, view.RealMax);
  ASSERT_NE(view.ImaginaryMin, view.ImaginaryMax);
}

// Zooms out at the centre until the view holds the whole set (|c| <= 2) or gives up.
bool ZoomOutToTheWholeSet(TMandelBrotSet& view) {
  for (int step = 0; step < 200; ++step) {
    const float left = std::min(view.RealMin, view.RealMax);
    const float right = std::max(view.RealMin, view.RealMax);
    const float top = std::min(view.ImaginaryMin, view.ImaginaryMax);
    const float bottom = std::max(view.ImaginaryMin, view.ImaginaryMax);
    if (left <= -2 && right >= 2 && top <= -2 && bottom >= 2) return true;
    view.SetZoomRect(400, 300, 1600, 1200, 800, 600);
  }
  return false;
}

std::int32_t Pick(std::mt19937& rng, std::initializer_list<std::int32_t> specials) {
  // Half the time a value from the edges of the range, otherwise anything.
  if (rng() % 2 == 0) return *(specials.begin() + rng() % specials.size());
  return static_cast<std::int32_t>(rng());
}

TEST(ZoomFuzz, ArbitraryArgumentsKeepTheViewFiniteWithBothExtents) {
  std::mt19937 rng(20261216);
  for (int run = 0; run < 2000; ++run) {
    TMandelBrotSet view;
    for (int call = 0; call < 50; ++call) {
      const auto any = [&] { return Pick(rng, {IntMin, IntMin + 1, -1, 0, 1, 2, IntMax}); };
      view.SetZoomRect(any(), any(), any(), any(), any(), any());
      ExpectSound(view);
      if (HasFatalFailure()) return;
    }
  }
}

// The viewer's own zoom steps at any pointer position X can report, the pointer being unclamped
// while a button is held: whatever the sequence, zooming out at the centre finds the set again.
TEST(ZoomFuzz, LongClickSequencesAnywhereStayRecoverable) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> near(-200, 1000), far(-32768, 32767), in(0, 3), where(0, 9);
  for (int run = 0; run < 300; ++run) {
    TMandelBrotSet view;
    // Some runs mostly zoom in, far past float resolution; others mostly zoom out, far away.
    const bool mostlyIn = run % 2 == 0;
    for (int click = 0; click < 400; ++click) {
      const bool zoomIn = (in(rng) != 0) == mostlyIn;
      auto& x = where(rng) == 0 ? far : near;
      auto& y = where(rng) == 0 ? far : near;
      view.SetZoomRect(x(rng), y(rng), zoomIn ? 400 : 1600, zoomIn ? 300 : 1200, 800, 600);
      ExpectSound(view);
      if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(ZoomOutToTheWholeSet(view)) << "run " << run;
  }
}

// How far from the origin a right click at window pixel (x, y) asks the view to reach: the pixel's
// point becomes the centre, and each extent doubles.
long double ZoomOutReach(const TMandelBrotSet& view, int x, int y) {
  const auto reach = [](float min, float max, int pixel, int pixels) {
    const long double extent = static_cast<long double>(max) - min;
    return std::fabs(min + extent * pixel / pixels) + std::fabs(extent);
  };
  return std::max(reach(view.RealMin, view.RealMax, x, 800),
                  reach(view.ImaginaryMin, view.ImaginaryMax, y, 600));
}

// Right clicks over the whole window; each must zoom out unless the view it asks for reaches
// past about 1e38 (floats end at 3.4e38; the zoom keeps the centre within a quarter of that).
void ExpectRightClicksWork(const TMandelBrotSet& view) {
  for (int x = 0; x < 800; x += 20)
    for (int y = 0; y < 600; y += 20) {
      TMandelBrotSet clicked = view;
      clicked.SetZoomRect(x, y, 1600, 1200, 800, 600);
      const bool refused = clicked.RealMin == view.RealMin && clicked.RealMax == view.RealMax &&
                           clicked.ImaginaryMin == view.ImaginaryMin &&
                           clicked.ImaginaryMax == view.ImaginaryMax;
      if (refused) {
        ASSERT_GT(ZoomOutReach(view, x, y), 8e37L) << "at (" << x << ", " << y << ")";
      }
    }
}

// The extreme views clicks inside the window reach: far out, then as deep as floats allow
// there. From each, right clicks anywhere in the window work, and at the centre they find the
// set again.
TEST(ZoomFuzz, RightClicksWorkFromTheWidestAndDeepestViews) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> x(0, 799), y(0, 599), outs(0, 140);
  for (int run = 0; run < 200; ++run) {
    TMandelBrotSet view;
    for (int i = outs(rng); i > 0; --i) view.SetZoomRect(x(rng), y(rng), 1600, 1200, 800, 600);
    ExpectRightClicksWork(view);
    for (int refusals = 0; refusals < 5;) {
      const float before = view.RealMax - view.RealMin;
      view.SetZoomRect(x(rng), y(rng), 400, 300, 800, 600);
      refusals = view.RealMax - view.RealMin == before ? refusals + 1 : 0;
    }
    ExpectRightClicksWork(view);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ZoomOutToTheWholeSet(view)) << "run " << run;
  }
}

}  // namespace
