#include <cmath>
#include <cstdint>
#include <limits>

#include "mandelbrot/mandelbrot_set.h"

namespace {

// A bound pair as the zoom asks for it, in extended precision.
struct Span {
  long double Min;
  long double Max;
};

Span ZoomSpan(float oldMin, float oldMax, std::int64_t centre, std::int32_t size,
              std::int32_t screen) {
  const long double origin = oldMin;
  const long double extent = static_cast<long double>(oldMax) - origin;
  const std::int64_t half = size / 2;  // truncates toward zero
  // Offsets in 64 bits: the pointer is not clamped, and extreme sizes must not overflow.
  return {origin + extent * static_cast<long double>(centre - half) / screen,
          origin + extent * static_cast<long double>(centre + half) / screen};
}

// Float bounds keep the picture only while they are finite and hold the requested extent to
// within 1%. Past that the axis would stall at a float step or collapse to zero width, and the
// view could never be zoomed back out.
bool StoresFaithfully(const Span& wanted) {
  const float min = static_cast<float>(wanted.Min);
  const float max = static_cast<float>(wanted.Max);
  if (!std::isfinite(min) || !std::isfinite(max)) return false;
  const long double wantedExtent = wanted.Max - wanted.Min;
  const long double storedExtent = static_cast<long double>(max) - static_cast<long double>(min);
  return wantedExtent != 0 &&
         std::fabs(storedExtent - wantedExtent) <= 0.01L * std::fabs(wantedExtent);
}

// Keeps the way home: from a centre this near the origin, zooming out around it reaches a view
// that holds the whole set (|c| <= 2) before any bound overflows a float.
bool CentreInReach(const Span& wanted) {
  constexpr long double Reach = std::numeric_limits<float>::max() / 4.0L;
  return std::fabs((wanted.Min + wanted.Max) / 2) <= Reach;
}

}  // namespace

void TMandelBrotSet::SetZoomRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                 std::int32_t screenW, std::int32_t screenH) {
  if (screenW == 0 || screenH == 0) return;  // no screen to map from
  const Span real = ZoomSpan(RealMin, RealMax, x, w, screenW);
  const Span imaginary = ZoomSpan(ImaginaryMin, ImaginaryMax, y, h, screenH);
  if (!StoresFaithfully(real) || !StoresFaithfully(imaginary)) return;
  if (!CentreInReach(real) || !CentreInReach(imaginary)) return;
  RealMin = static_cast<float>(real.Min);
  RealMax = static_cast<float>(real.Max);
  ImaginaryMin = static_cast<float>(imaginary.Min);
  ImaginaryMax = static_cast<float>(imaginary.Max);
}
