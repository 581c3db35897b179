#pragma once

#include "mandelbrot/mandelbrot_set.h"

// A rectangle of the complex plane to measure at; imaginary parts grow downward, as on screen.
struct NamedView {
  const char* Name;
  float RealMin, RealMax, ImaginaryMin, ImaginaryMax;
};

constexpr NamedView InitialView{"initial: -4..4, -3i..3i", -4, 4, -3, 3};
// Inside the main cardioid: every pixel runs all the iterations.
constexpr NamedView InteriorView{"all interior: 2e-4 wide at -0.1 + 0i", -0.1001f, -0.0999f,
                                 -0.000075f, 0.000075f};

inline void Show(TMandelBrotSet& view, const NamedView& shown) {
  view.RealMin = shown.RealMin;
  view.RealMax = shown.RealMax;
  view.ImaginaryMin = shown.ImaginaryMin;
  view.ImaginaryMax = shown.ImaginaryMax;
}
