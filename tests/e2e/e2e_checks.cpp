#include "e2e_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "mesa_driver.h"

namespace {

// Orbits near the boundary amplify last-bit differences, so no driver matches every pixel.
constexpr double MinimumAgreement = 0.995;

}  // namespace

double AgreementWith(WindowId window, const TMandelBrotSet& view, double seconds, int scale) {
  const Image expected = ReferenceImage(view, 800 * scale, 600 * scale);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double best = 0;
  do best = std::max(best, ShareMatching(GrabWindow(window, 800 * scale, 600 * scale), expected));
  while (best < MinimumAgreement && std::chrono::steady_clock::now() < deadline);
  return best;
}

namespace {

// Clicks at (x, y) until the window shows the view after the click. A click that arrives before
// SDL reports the window active (some 200 ms after it gains focus) is cleared with the rest of
// the input, and the window then goes on showing the view before it.
double ClickUntilShown(WindowId window, int x, int y, int button, const TMandelBrotSet& before,
                       const TMandelBrotSet& after, int scale) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(std::max(20.0, 3 * FrameSeconds()));
  double agreement = 0;
  do {
    PointAt(window, x * scale, y * scale);
    Xdotool("click " + std::to_string(button));
    // A click that was taken shows within two frames; the frame allowance leaves a wide margin.
    agreement = AgreementWith(window, after, FrameSeconds(), scale);
  } while (agreement < MinimumAgreement && std::chrono::steady_clock::now() < deadline &&
           AgreementWith(window, before, 0, scale) >= MinimumAgreement);
  return agreement;
}

}  // namespace

void ExpectTheSetZoomedByClicks(WindowId window, int scale) {
  const TMandelBrotSet initial;
  EXPECT_GE(AgreementWith(window, initial, std::max(20.0, FrameSeconds()), scale), MinimumAgreement)
      << "initial view";

  const TMandelBrotSet zoomedIn = ViewAfterClick(initial, 300, 200, 2);
  EXPECT_GE(ClickUntilShown(window, 300, 200, 1, initial, zoomedIn, scale), MinimumAgreement)
      << "zoomed in at (300, 200)";

  const TMandelBrotSet zoomedOut = ViewAfterClick(zoomedIn, 500, 450, 0.5);
  EXPECT_GE(ClickUntilShown(window, 500, 450, 3, zoomedIn, zoomedOut, scale), MinimumAgreement)
      << "zoomed out at (500, 450)";
}
