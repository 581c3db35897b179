#include "shrunk_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// Where a shown pixel's centre falls among the drawn pixels along one axis: the first of the two
// it lies between and the weight of the second.
struct Sample {
  int First, Second;
  double Weight;
};

Sample SampleAt(int shown, int shownLength, int drawnLength) {
  const double at = (shown + 0.5) * drawnLength / shownLength - 0.5;
  const double below = std::floor(at);
  const int first = std::clamp(static_cast<int>(below), 0, drawnLength - 1);
  return {first, std::min(first + 1, drawnLength - 1), at - below};
}

int Steps(const Rgb& a, const Rgb& b) {
  return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B);
}

bool Within(const Rgb& a, const Rgb& b, int steps) {
  return std::abs(a.R - b.R) <= steps && std::abs(a.G - b.G) <= steps &&
         std::abs(a.B - b.B) <= steps;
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
        return static_cast<unsigned char>(
            std::lround((1 - row.Weight) * mixed(row.First) + row.Weight * mixed(row.Second)));
      };
      shown[std::size_t(y) * shownWidth + x] = {filtered(&Rgb::R), filtered(&Rgb::G),
                                                filtered(&Rgb::B)};
    }
  }
  return shown;
}

double DetailAgreement(const Image& grab, const Image& expected, int width, int height) {
  std::size_t detail = 0, matching = 0;
  for (int y = 0; y + 1 < height; ++y)
    for (int x = 0; x + 1 < width; ++x) {
      const std::size_t at = std::size_t(y) * width + x;
      if (Steps(expected[at], expected[at + 1]) <= 24 &&
          Steps(expected[at], expected[at + width]) <= 24)
        continue;
      ++detail;
      matching += Within(grab[at], expected[at], 2);
    }
  return detail == 0 ? 0 : static_cast<double>(matching) / static_cast<double>(detail);
}
