/*
 * Places an 800 x 600 picture, scaled to fit, in the middle of an area of another shape, and
 * checks what surrounds it and how it takes clicks. The placement is either computed from the
 * area's size or taken from a Screen's own figures. The bands beside the picture are derived from
 * that placement, so both must be given the same size and origin.
 */
#include "fitted_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Whether every pixel of the rectangle has the clear colour (black).
bool IsBlank(WindowId window, int x, int y, int width, int height) {
  const Image band = GrabWindow(window, width, height, x, y);
  return std::all_of(band.begin(), band.end(), [](const Rgb& p) { return p == Rgb{0, 0, 0}; });
}

}  // namespace

// GoogleTest finds this overload by the argument's type and prints a Screen with it instead of its
// raw bytes.
void PrintTo(const Screen& screen, std::ostream* out) {
  *out << screen.Width << " x " << screen.Height;
}

Picture FittedPicture(WindowId window, std::pair<int, int> size, int x, int y) {
  const auto [width, height] = size;
  // The scale gives the picture's other side when rounded: 1181 x 886 in 1426 x 886.
  const bool wide = width * 600 > height * 800;
  // The tighter side sets the scale: for 1426 x 886, 855600 > 708800, so it is 886 / 600.
  const double scale = wide ? height / 600.0 : width / 800.0;
  const int pictureWidth = static_cast<int>(std::lround(800 * scale));
  const int pictureHeight = static_cast<int>(std::lround(600 * scale));
  // An odd spare pixel goes to the right or bottom: 1426 - 1181 = 245 leaves 122 on the left and
  // 123 on the right.
  return {window, scale, x + (width - pictureWidth) / 2, y + (height - pictureHeight) / 2};
}

void ExpectBlankBands(const Picture& fitted, std::pair<int, int> size, int x, int y) {
  const auto [width, height] = size;
  // Bands are measured from the area's corner; x and y are added back for the grab.
  const int left = fitted.X - x, top = fitted.Y - y;
  const int right = left + static_cast<int>(std::lround(800 * fitted.Scale));
  const int bottom = top + static_cast<int>(std::lround(600 * fitted.Scale));
  struct Band {
    int X, Y, Width, Height;
    const char* Side;
  };
  for (const Band& band : {Band{0, 0, left, height, "left"},
                           {right, 0, width - right, height, "right"},
                           {0, 0, width, top, "top"},
                           {0, bottom, width, height - bottom, "bottom"}}) {
    if (band.Width <= 0 || band.Height <= 0) continue;  // none on this side
    EXPECT_TRUE(IsBlank(fitted.Window, x + band.X, y + band.Y, band.Width, band.Height))
        << "the band at the " << band.Side << " of the picture in " << width << " x " << height;
  }
}

TMandelBrotSet ExpectTheFittedPictureToZoomWhereClicked(const Screen& screen, WindowId window,
                                                        int x, int y) {
  const Picture fitted{window, screen.Scale, x + screen.PictureX, y + screen.PictureY};
  // This wait must come first: the bands are grabbed once, without a retry.
  ExpectReadyForInput(fitted);
  ExpectBlankBands(fitted, {screen.Width, screen.Height}, x, y);
  const Click &in = screen.ZoomIn, &out = screen.ZoomOut;
  const TMandelBrotSet zoomedIn =
      ExpectAClickAtPixelToZoomAt(fitted, TMandelBrotSet(), 1, in.X, in.Y, in.UnitX, in.UnitY);
  // Starts from the zoomed-in view, and the click's pixel counts from the picture's corner, not
  // the window's.
  return ExpectAClickAtPixelToZoomAt(fitted, zoomedIn, 3, out.X, out.Y, out.UnitX, out.UnitY);
}
