/*
 * Computes on the CPU what a view should look like and measures how near another image comes to
 * it. ReferenceImage colours its pixels through ReferenceColour; AtPrecision can coarsen the
 * result to a window's channel depth before ShareMatching compares it with pixels read back.
 * ViewAfterClick supplies the view to expect after a zoom. The functions share no state.
 */
#include "reference_image.h"

#include <cmath>
#include <cstdlib>

namespace {

unsigned char ToByte(float channel) {
  return static_cast<unsigned char>(std::lround(channel * 255.0f));
}

// The 8-bit channel with only its top bits kept.
unsigned char TopBits(unsigned char channel, int bits) {
  // For 5 bits the mask's low byte is 0xf8, so 157 becomes 152.
  return bits >= 8 ? channel : static_cast<unsigned char>(channel & (0xff << (8 - bits)));
}

}  // namespace

Rgb ReferenceColour(float cRe, float cIm, int maxIterations, float threshold) {
  float zRe = cRe, zIm = cIm;
  float re2 = cRe * cRe, im2 = cIm * cIm;
  int iteration = 0;
  // The counter rises even when the test fails: a point that never escapes leaves with
  // maxIterations + 1, which puts ratio above 7 and so gives black.
  while (iteration++ < maxIterations && re2 + im2 < threshold) {
    const float nextRe = re2 - im2 + cRe;
    zIm = 2.0f * zRe * zIm + cIm;
    zRe = nextRe;
    re2 = zRe * zRe;
    im2 = zIm * zIm;
  }
  // With iteration at 50 of 100, ratio is 3.5: band 3, up 128, colour {0, 255, 128}.
  float ratio = static_cast<float>(iteration) / static_cast<float>(maxIterations) * 7.0f;
  const float rise = ratio - std::floor(ratio);
  const float fall = 1.0f - rise;
  ratio = std::floor(ratio);
  const unsigned char up = ToByte(rise), down = ToByte(fall);
  switch (static_cast<int>(ratio)) {
    case 0:
      return {up, 0, 0};
    case 1:
      return {255, up, 0};
    case 2:
      return {down, 255, 0};
    case 3:
      return {0, 255, up};
    case 4:
      return {0, down, 255};
    case 5:
      return {up, 0, 255};
    case 6:
      return {255, up, 255};
    default:
      return {0, 0, 0};
  }
}

Image ReferenceImage(const TMandelBrotSet& view, int width, int height) {
  Image image;
  image.reserve(static_cast<std::size_t>(width) * height);
  const float spanRe = view.RealMax - view.RealMin;
  const float spanIm = view.ImaginaryMax - view.ImaginaryMin;
  // Row 0 samples next to ImaginaryMin, so imaginary values grow downwards; ViewAfterClick relies
  // on the same direction.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.push_back(
          ReferenceColour(view.RealMin + spanRe * ((static_cast<float>(x) + 0.5f) / width),
                          view.ImaginaryMin + spanIm * ((static_cast<float>(y) + 0.5f) / height),
                          view.MaxIterations, view.DivergenceTreshold));
  return image;
}

double ShareMatching(const Image& a, const Image& b) {
  // Empty images score 0, which also avoids dividing by zero.
  if (a.size() != b.size() || a.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    same += std::abs(a[i].R - b[i].R) <= 1 && std::abs(a[i].G - b[i].G) <= 1 &&
            std::abs(a[i].B - b[i].B) <= 1;
  return static_cast<double>(same) / static_cast<double>(a.size());
}

Image AtPrecision(const Image& image, ChannelBits bits) {
  Image result;
  result.reserve(image.size());
  for (const Rgb& pixel : image)
    result.push_back(
        {TopBits(pixel.R, bits.R), TopBits(pixel.G, bits.G), TopBits(pixel.B, bits.B)});
  return result;
}

TMandelBrotSet ViewAfterClick(const TMandelBrotSet& view, int x, int y, double zoom) {
  // Over -2 to 1, a click at x = 400 with zoom 2 centres on -0.5 and gives -1.25 to 0.25.
  const double width = double(view.RealMax) - view.RealMin;
  const double height = double(view.ImaginaryMax) - view.ImaginaryMin;
  const double centreRe = view.RealMin + width * x / 800;
  const double centreIm = view.ImaginaryMin + height * y / 600;
  TMandelBrotSet next = view;
  next.RealMin = static_cast<float>(centreRe - width / zoom / 2);
  next.RealMax = static_cast<float>(centreRe + width / zoom / 2);
  next.ImaginaryMin = static_cast<float>(centreIm - height / zoom / 2);
  next.ImaginaryMax = static_cast<float>(centreIm + height / zoom / 2);
  return next;
}
