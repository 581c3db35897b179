/*
 * Checks a viewer window by comparing grabs of it with the reference image of the view it should
 * show. The expected view is carried from click to click, so an error in one step shows in the
 * next, and each click waits for the check before it.
 */
#include "e2e_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

// Orbits near the boundary amplify last-bit differences, so no driver matches every pixel.
constexpr double MinimumAgreement = 0.995;

}  // namespace

TMandelBrotSet ViewAfterClick(const TMandelBrotSet& view, int x, int y, double zoom) {
  const double width = double(view.RealMax) - view.RealMin;
  const double height = double(view.ImaginaryMax) - view.ImaginaryMin;
  // The click becomes the centre of the next view. At x = 300 of 800 with zoom 2, the centre lies
  // at 37.5% of the old width and the new view spans 12.5% to 62.5% of it.
  const double centreRe = view.RealMin + width * x / 800;
  const double centreIm = view.ImaginaryMin + height * y / 600;
  TMandelBrotSet next = view;
  next.RealMin = static_cast<float>(centreRe - width / zoom / 2);
  next.RealMax = static_cast<float>(centreRe + width / zoom / 2);
  next.ImaginaryMin = static_cast<float>(centreIm - height / zoom / 2);
  next.ImaginaryMax = static_cast<float>(centreIm + height / zoom / 2);
  return next;
}

double AgreementWith(WindowId window, const TMandelBrotSet& view, double seconds) {
  const Image expected = ReferenceImage(view);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double best = 0;
  // At least one grab is made, even with no time allowed; on a timeout the best share so far is
  // returned for the caller to judge.
  do best = std::max(best, ShareMatching(GrabWindow(window, 800, 600), expected));
  while (best < MinimumAgreement && std::chrono::steady_clock::now() < deadline);
  return best;
}

void ExpectTheSetZoomedByClicks(WindowId window) {
  TMandelBrotSet expected;
  EXPECT_GE(AgreementWith(window, expected), MinimumAgreement) << "initial view";

  PointAt(window, 300, 200);
  Xdotool("click 1");
  expected = ViewAfterClick(expected, 300, 200, 2);
  EXPECT_GE(AgreementWith(window, expected), MinimumAgreement) << "zoomed in at (300, 200)";

  PointAt(window, 500, 450);
  Xdotool("click 3");
  expected = ViewAfterClick(expected, 500, 450, 0.5);
  EXPECT_GE(AgreementWith(window, expected), MinimumAgreement) << "zoomed out at (500, 450)";
}
