#include "e2e_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int Steps(const Rgb& a, const Rgb& b) {
  return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B);
}

bool Within(const Rgb& a, const Rgb& b, int steps) {
  return std::abs(a.R - b.R) <= steps && std::abs(a.G - b.G) <= steps &&
         std::abs(a.B - b.B) <= steps;
}

}  // namespace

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

double AgreementWith(const Picture& picture, const TMandelBrotSet& view, double seconds) {
  const int width = static_cast<int>(std::lround(800 * picture.Scale));
  const int height = static_cast<int>(std::lround(600 * picture.Scale));
  // Where the window keeps fewer than 8 bits a channel (5-6-5 on a 16-bit display), its pixels
  // and the reference are both compared at its precision.
  const ChannelBits bits = WindowChannelBits(picture.Window);
  const auto grab = [&] {
    return AtPrecision(GrabWindow(picture.Window, width, height, picture.X, picture.Y), bits);
  };
  const Image expected = AtPrecision(ReferenceImage(view, width, height), bits);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double best = 0;
  while (true) {
    const double first = ShareMatching(grab(), expected);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    best = std::max(
        best, first < MinimumAgreement ? first : std::min(first, ShareMatching(grab(), expected)));
    if (best >= MinimumAgreement || std::chrono::steady_clock::now() >= deadline) return best;
  }
}

void ExpectReadyForInput(const Picture& picture) {
  Focus(picture.Window);
  EXPECT_GE(AgreementWith(picture, TMandelBrotSet(), WaitLimit(20)), MinimumAgreement)
      << "initial view";
}

void ExpectEscapeToEndIt(ViewerProcess& viewer, WindowId window) {
  Focus(window);
  EXPECT_EQ(viewer.SendAndWaitForExit("key Escape", WaitLimit(20)), 0) << viewer.Stderr();
}

void ExpectItToOpenAndEndOnEscape(const std::vector<std::string>& command) {
  ViewerProcess viewer({.Command = command});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << command.back() << ": " << viewer.Stderr();
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
}

std::vector<std::string> Emulated(const std::string& emulator, const std::string& program) {
  return {emulator, "-L", "/", program};
}

namespace {

// Clicks at window pixel (x, y) and returns how well the window then shows the view after the
// click. The click
// is sent a second time, once, if the window still shows the view before it: SDL reports a window
// active some 200 ms after the X server gave it the focus, and the viewer then clears its input,
// so a click inside that gap is lost. A viewer that loses more than that one fails.
double ClickAndWaitFor(const Picture& picture, int x, int y, int button,
                       const TMandelBrotSet& before, const TMandelBrotSet& after) {
  const auto click = [&] {
    PointAt(picture.Window, picture.X + x, picture.Y + y);
    Xdotool("click " + std::to_string(button));
  };
  click();
  // A click that was taken shows within a few frames; the wait leaves a wide margin.
  const double wait = WaitLimit(10);
  const double agreement = AgreementWith(picture, after, wait);
  if (agreement >= MinimumAgreement || AgreementWith(picture, before, 0) < MinimumAgreement)
    return agreement;
  std::printf(
      "the view before the click at pixel (%d, %d) still shows after %.0f s: clicked once more\n",
      x, y, wait);
  click();
  return AgreementWith(picture, after, WaitLimit(20));
}

// The first window pixel that lies wholly in the desktop's unit: where the scale is fractional,
// round(unit x scale) may start in the unit before (376 of unit 301 at 1.25).
int PixelAt(int unit, double scale) { return static_cast<int>(std::ceil(unit * scale - 1e-9)); }

// A click with the button at the first pixel of the unit (unitX, unitY) zooms the view before
// at the unit the viewer is told the pointer is in, which must be the unit or its neighbour;
// returns the view it shows then.
TMandelBrotSet ExpectAClickToZoomAt(const Picture& picture, int unitX, int unitY, int button,
                                    const TMandelBrotSet& before) {
  const int x = PixelAt(unitX, picture.Scale), y = PixelAt(unitY, picture.Scale);
  const auto [toldX, toldY] =
      picture.PointerUnit ? picture.PointerUnit(x, y) : std::pair<int, int>(unitX, unitY);
  EXPECT_LE(std::abs(toldX - unitX) + std::abs(toldY - unitY), 2)
      << "the pointer at pixel (" << x << ", " << y << ") was told to be in unit (" << toldX << ", "
      << toldY << ")";
  return ExpectAClickAtPixelToZoomAt(picture, before, button, x, y, toldX, toldY);
}

}  // namespace

void ExpectTheSetZoomedByClicks(const Picture& picture) {
  ExpectReadyForInput(picture);
  const TMandelBrotSet zoomedIn = ExpectAClickToZoomAt(picture, 300, 200, 1, TMandelBrotSet());
  ExpectAClickToZoomAt(picture, 500, 450, 3, zoomedIn);
}

TMandelBrotSet ExpectAClickAtPixelToZoomAt(const Picture& picture, const TMandelBrotSet& before,
                                           int button, int x, int y, int unitX, int unitY) {
  const TMandelBrotSet after = ViewAfterClick(before, unitX, unitY, button == 1 ? 2 : 0.5);
  const char* way = button == 1 ? "in" : "out";
  EXPECT_GE(ClickAndWaitFor(picture, x, y, button, before, after), MinimumAgreement)
      << "zoomed " << way << " at (" << unitX << ", " << unitY << ") by a click at pixel (" << x
      << ", " << y << ")";
  EXPECT_GE(DetailOfPicture(picture, after), MinimumDetailAgreement)
      << "zoomed " << way << " at (" << unitX << ", " << unitY << "), on the picture's detail";
  return after;
}

double DetailOfPicture(const Picture& picture, const TMandelBrotSet& view) {
  const int width = static_cast<int>(std::lround(800 * picture.Scale));
  const int height = static_cast<int>(std::lround(600 * picture.Scale));
  return DetailAgreement(GrabWindow(picture.Window, width, height, picture.X, picture.Y),
                         ReferenceImage(view, width, height), width, height);
}

void ExpectToShow(const Picture& picture, const TMandelBrotSet& view, double seconds,
                  const std::string& what) {
  const double agreement = AgreementWith(picture, view, WaitLimit(seconds));
  EXPECT_GE(agreement, MinimumAgreement) << what;
  const double detail = DetailOfPicture(picture, view);
  EXPECT_GE(detail, MinimumDetailAgreement) << what << ", on the picture's detail";
  std::printf("%s: %.2f%% like the reference, %.1f%% of the detail\n", what.c_str(),
              100 * agreement, 100 * detail);
}

bool Eventually(const std::function<bool()>& ready, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

double HiddenShare(const ViewerProcess& viewer) {
  Eventually([&] { return viewer.CpuShare(1) <= IdleShare; }, 10);
  return viewer.CpuShare(3);
}

void ClickTheOkButton(WindowId box) {
  const auto [width, height] = WindowSize(box);
  Xdotool("mousemove --window " + std::to_string(box) + " " + std::to_string(width / 2) + " " +
          std::to_string(height - 28) + " click 1");
}
