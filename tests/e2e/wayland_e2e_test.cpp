// The built viewer told to talk Wayland (SDL_VIDEODRIVER=wayland) to a Weston compositor nested
// in the test's X server; X input sent to Weston's output window reaches the viewer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_checks.h"
#include "nested_weston.h"
#include "viewer_process.h"

namespace {

// Starts Weston with one output for each of the scales, and then the viewer, which Weston shows
// on the last output; the viewer shows the set there, zooms where it is clicked and ends with
// status 0 on Escape.
void ExpectTheViewerToRunInWeston(const std::vector<int>& scales) {
  NestedWeston weston(scales);
  ASSERT_NE(weston.Output, 0u);
  {
    // Without DISPLAY the viewer has no X server to fall back on: what shows up in Weston's
    // window came through Wayland.
    std::vector<std::string> environment = weston.SessionEnvironment();
    environment.push_back("SDL_VIDEODRIVER=wayland");
    ViewerProcess viewer(ViewerLaunch{.Environment = environment});
    ExpectTheSetZoomedByClicks(weston.Output, weston.Scale);
    ExpectEscapeToEndIt(viewer, weston.Output);
  }
  weston.ExpectACleanStop();
}

TEST(NativeWayland, ViewerShowsTheSetZoomsAtTheClickedPointAndEndsWithStatusZeroOnEscape) {
  ExpectTheViewerToRunInWeston({1});
}

// Where the window has twice the pixels each way, the shader computes every one of them (an
// image enlarged from 800 x 600 would not match the 1600 x 1200 reference), while clicks still
// zoom at points given in the desktop's units.
TEST(NativeWayland, AtScaleTwoEveryPhysicalPixelIsComputedAndClicksZoomAsAtScaleOne) {
  ExpectTheViewerToRunInWeston({2});
}

// Beside an output at scale 1, the window's drawable changes size after the viewer has made its
// GL context, as when a window moves to a screen of another density (seen: with the first
// viewport kept, the picture filled only a corner of the window); the picture must follow the
// window to every pixel.
TEST(NativeWayland, AWindowWhoseScaleChangesAfterItOpenedIsDrawnToEveryPixel) {
  ExpectTheViewerToRunInWeston({1, 2});
}

}  // namespace
