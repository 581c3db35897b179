/*
 * Computes the reference at the drawn size, then makes each shown pixel from two columns and two
 * rows of it, mixing each channel along x first and then along y.
 */
#include "shrunk_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Where a shown pixel's centre falls among the drawn pixels along one axis: the first of the two
// it lies between and the weight of the second.
struct Sample {
  int First, Second;
  double Weight;
};

Sample SampleAt(int shown, int shownLength, int drawnLength) {
  // Centres lie half a pixel in: for 1200 drawn and 800 shown, shown pixel 1 falls at 1.5 * 1.5 -
  // 0.5 = 1.75, between drawn pixels 1 and 2, with weight 0.75 on the second.
  const double at = (shown + 0.5) * drawnLength / shownLength - 0.5;
  const double below = std::floor(at);
  const int first = std::clamp(static_cast<int>(below), 0, drawnLength - 1);
  // At equal lengths the last pixel has no next one: Second repeats it, with weight 0, and no
  // index leaves the image.
  return {first, std::min(first + 1, drawnLength - 1), at - below};
}

}  // namespace

Image ShrunkReference(const TMandelBrotSet& view, int drawnWidth, int drawnHeight, int shownWidth,
                      int shownHeight) {
  const Image drawn = ReferenceImage(view, drawnWidth, drawnHeight);
  const auto pixel = [&](int x, int y) { return drawn[std::size_t(y) * drawnWidth + x]; };
  Image shown(std::size_t(shownWidth) * shownHeight);
  for (int y = 0; y < shownHeight; ++y) {
    const Sample row = SampleAt(y, shownHeight, drawnHeight);
    for (int x = 0; x < shownWidth; ++x) {
      const Sample column = SampleAt(x, shownWidth, drawnWidth);
      const auto filtered = [&](unsigned char Rgb::*channel) {
        const auto mixed = [&](int y) {
          return (1 - column.Weight) * (pixel(column.First, y).*channel) +
                 column.Weight * (pixel(column.Second, y).*channel);
        };
        // The cast alone would cut 254.6 to 254; the weights add up to 1, so the rounded mix still
        // fits a byte.
        return static_cast<unsigned char>(
            std::lround((1 - row.Weight) * mixed(row.First) + row.Weight * mixed(row.Second)));
      };
      shown[std::size_t(y) * shownWidth + x] = {filtered(&Rgb::R), filtered(&Rgb::G),
                                                filtered(&Rgb::B)};
    }
  }
  return shown;
}
