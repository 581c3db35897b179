#include "fitted_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "e2e_checks.h"

void PrintTo(const Screen& screen, std::ostream* out) {
  *out << screen.Width << " x " << screen.Height;
}

namespace {

// Whether every pixel of the rectangle has the clear colour (black).
bool IsBlank(WindowId window, int x, int y, int width, int height) {
  const Image band = GrabWindow(window, width, height, x, y);
  return std::all_of(band.begin(), band.end(), [](const Rgb& p) { return p == Rgb{0, 0, 0}; });
}

}  // namespace

void ExpectTheFittedPictureToZoomWhereClicked(const Screen& screen, WindowId window, int x, int y) {
  const Picture fitted{window, screen.Scale, x + screen.PictureX, y + screen.PictureY};
  ExpectReadyForInput(fitted);
  const int right = screen.PictureX + static_cast<int>(std::lround(800 * screen.Scale));
  const int bottom = screen.PictureY + static_cast<int>(std::lround(600 * screen.Scale));
  struct Band {
    int X, Y, Width, Height;
    const char* Side;
  };
  for (const Band& band : {Band{0, 0, screen.PictureX, screen.Height, "left"},
                           {right, 0, screen.Width - right, screen.Height, "right"},
                           {0, 0, screen.Width, screen.PictureY, "top"},
                           {0, bottom, screen.Width, screen.Height - bottom, "bottom"}}) {
    if (band.Width <= 0 || band.Height <= 0) continue;  // none on this side
    EXPECT_TRUE(IsBlank(window, x + band.X, y + band.Y, band.Width, band.Height))
        << "the band at the " << band.Side;
  }
  const Click &in = screen.ZoomIn, &out = screen.ZoomOut;
  const TMandelBrotSet zoomedIn =
      ExpectAClickAtPixelToZoomAt(fitted, TMandelBrotSet(), 1, in.X, in.Y, in.UnitX, in.UnitY);
  ExpectAClickAtPixelToZoomAt(fitted, zoomedIn, 3, out.X, out.Y, out.UnitX, out.UnitY);
}
