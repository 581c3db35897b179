#include "e2e_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "mesa_driver.h"

double AgreementWith(WindowId window, const TMandelBrotSet& view, double seconds, double scale) {
  const int width = static_cast<int>(std::lround(800 * scale));
  const int height = static_cast<int>(std::lround(600 * scale));
  const Image expected = ReferenceImage(view, width, height);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double best = 0;
  do {
    const double first = ShareMatching(GrabWindow(window, width, height), expected);
    if (first < MinimumAgreement) {
      best = std::max(best, first);
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    best =
        std::max(best, std::min(first, ShareMatching(GrabWindow(window, width, height), expected)));
  } while (best < MinimumAgreement && std::chrono::steady_clock::now() < deadline);
  return best;
}

void ExpectReadyForInput(WindowId window, double scale) {
  Focus(window);
  EXPECT_GE(AgreementWith(window, TMandelBrotSet(), std::max(20.0, FrameSeconds()), scale),
            MinimumAgreement)
      << "initial view";
}

void ExpectEscapeToEndIt(ViewerProcess& viewer, WindowId window) {
  Focus(window);
  EXPECT_EQ(viewer.SendAndWaitForExit("key Escape", std::max(20.0, FrameSeconds())), 0)
      << viewer.Stderr();
}

void ExpectItToOpenAndEndOnEscape(const std::string& program) {
  ViewerProcess viewer({.Command = {program}});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << program << ": " << viewer.Stderr();
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
}

namespace {

// Clicks at window pixel (x, y) and returns how well the window then shows the view after the
// click. The click
// is sent a second time, once, if the window still shows the view before it: SDL reports a window
// active some 200 ms after the X server gave it the focus, and the viewer then clears its input,
// so a click inside that gap is lost. A viewer that loses more than that one fails.
double ClickAndWaitFor(WindowId window, int x, int y, int button, const TMandelBrotSet& before,
                       const TMandelBrotSet& after, double scale) {
  const auto click = [&] {
    PointAt(window, x, y);
    Xdotool("click " + std::to_string(button));
  };
  click();
  // A click that was taken shows within a few frames; the wait leaves a wide margin.
  const double wait = std::max(10.0, 3 * FrameSeconds());
  const double agreement = AgreementWith(window, after, wait, scale);
  if (agreement >= MinimumAgreement || AgreementWith(window, before, 0, scale) < MinimumAgreement)
    return agreement;
  std::printf(
      "the view before the click at pixel (%d, %d) still shows after %.0f s: clicked once more\n",
      x, y, wait);
  click();
  return AgreementWith(window, after, std::max(20.0, 3 * FrameSeconds()), scale);
}

// The window pixel at the desktop's unit, where the scale maps units onto whole pixels.
int PixelAt(int unit, double scale) { return static_cast<int>(std::lround(unit * scale)); }

}  // namespace

void ExpectTheSetZoomedByClicks(WindowId window, double scale) {
  const TMandelBrotSet initial;
  ExpectReadyForInput(window, scale);

  const TMandelBrotSet zoomedIn = ViewAfterClick(initial, 300, 200, 2);
  EXPECT_GE(ClickAndWaitFor(window, PixelAt(300, scale), PixelAt(200, scale), 1, initial, zoomedIn,
                            scale),
            MinimumAgreement)
      << "zoomed in at (300, 200)";

  const TMandelBrotSet zoomedOut = ViewAfterClick(zoomedIn, 500, 450, 0.5);
  EXPECT_GE(ClickAndWaitFor(window, PixelAt(500, scale), PixelAt(450, scale), 3, zoomedIn,
                            zoomedOut, scale),
            MinimumAgreement)
      << "zoomed out at (500, 450)";
}

void ExpectALeftClickAtPixelToZoomInAt(WindowId window, int x, int y, int unitX, int unitY,
                                       double scale) {
  const TMandelBrotSet initial;
  EXPECT_GE(
      ClickAndWaitFor(window, x, y, 1, initial, ViewAfterClick(initial, unitX, unitY, 2), scale),
      MinimumAgreement)
      << "zoomed in at (" << unitX << ", " << unitY << ") by a click at pixel (" << x << ", " << y
      << ")";
}
