// The built viewer told to talk Wayland (SDL_VIDEODRIVER=wayland) to a Weston compositor nested
// in the test's X server; X input sent to Weston's output window reaches the viewer.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e_checks.h"
#include "nested_weston.h"
#include "nested_wlroots.h"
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

// The size of the last buffer Mesa made for the window, in the Wayland messages the viewer logs
// (WAYLAND_DEBUG=1, "@" before libwayland 1.23, "#" since); cursor images are the only smaller
// buffers. Nothing where none is logged.
std::optional<std::pair<int, int>> WindowBufferSize(const ViewerProcess& viewer) {
  const std::regex created(
      R"(wl_shm_pool[@#][0-9]+\.create_buffer\(new id wl_buffer[@#][0-9]+, [0-9]+, ([0-9]+), ([0-9]+),)");
  const std::string log = viewer.Stderr();
  std::optional<std::pair<int, int>> size;
  for (auto at = std::sregex_iterator(log.begin(), log.end(), created);
       at != std::sregex_iterator(); ++at)
    if (const int width = std::stoi((*at)[1]); width >= 800)
      size.emplace(width, std::stoi((*at)[2]));
  return size;
}

struct ScaleChange {
  int From, To;
  const char* Name;
};

// Names the change in a failing case's message.
void PrintTo(const ScaleChange& change, std::ostream* out) {
  *out << change.From << " -> " << change.To;
}

class ScaleChangeUnderTheWindow : public testing::TestWithParam<ScaleChange> {};

// The user changes the scale of the monitor that shows the running viewer (sway's output, changed
// with swaymsg): the window must take the new scale as a window that opened there does, with a
// buffer of as many pixels, every one computed (the 800 x 600 picture enlarged by the compositor
// after a change from 1 to 2, or the 1600 x 1200 one shrunk after a change from 2 to 1, agrees
// 98.8% with the reference), and clicks must zoom at the units clicked.
TEST_P(ScaleChangeUnderTheWindow, TheWindowIsDrawnAtTheNewScaleAndClicksZoomWhereTheyHit) {
  const ScaleChange& change = GetParam();
  // 1000 x 750 units at scale 2: room for the window and its title bar.
  NestedWlroots sway(NestedWlroots::Sway, 2000, 1500, change.From);
  ASSERT_TRUE(sway.Unavailable.empty()) << sway.Unavailable;
  ASSERT_NE(sway.Output, 0u);
  std::vector<std::string> environment = sway.SessionEnvironment();
  environment.push_back("WAYLAND_DEBUG=1");  // see WindowBufferSize
  ViewerProcess viewer({.Environment = environment});
  // At the output's top-left corner, where the window stays whole at both scales: sway 1.7 keeps a
  // floating window's place in units, and the centre at scale 1 lies off the output at 2. sway may
  // show the window once before it settles on a frame (sway 1.12: at the corner, no title bar).
  std::optional<SwayWindow> shown;
  const auto floatsAt800x600 = [&] {
    shown = FindInSway(sway);
    return shown && shown->Floats && shown->TitleBarHeight > 0 && shown->Width == 800 &&
           shown->Height == 600;
  };
  ASSERT_TRUE(Eventually(floatsAt800x600))
      << "sway shows no floating 800 x 600 window: " << viewer.Stderr();
  sway.Swaymsg("'[app_id=\"mandelbrot-viewer\"] move position 0 0'");
  std::optional<Picture> picture;
  for (const int scale : {change.From, change.To}) {
    if (scale != change.From) sway.Swaymsg("output X11-1 scale " + std::to_string(scale));
    ASSERT_TRUE(Eventually([&] {
      return floatsAt800x600() && shown->X + 800 <= 2000 / scale && shown->Y + 600 <= 1500 / scale;
    })) << "sway shows no floating 800 x 600 window whole on the output at scale "
        << scale;
    const std::pair size(800 * scale, 600 * scale);
    EXPECT_TRUE(Eventually([&] { return WindowBufferSize(viewer) == size; }, WaitLimit(20)))
        << "at scale " << scale << " the window's buffer is "
        << WindowBufferSize(viewer).value_or(std::pair(0, 0)).first << " pixels wide, not "
        << size.first;
    picture.emplace(sway.Output, scale, shown->X * scale, shown->Y * scale);
    ExpectToShow(*picture, TMandelBrotSet(), 20,
                 "the initial view at scale " + std::to_string(scale));
  }
  ExpectTheSetZoomedByClicks(*picture);
  ExpectEscapeToEndIt(viewer, sway.Output);
}

INSTANTIATE_TEST_SUITE_P(UpAndDown, ScaleChangeUnderTheWindow,
                         testing::Values(ScaleChange{1, 2, "From1To2"},
                                         ScaleChange{2, 1, "From2To1"}),
                         [](const testing::TestParamInfo<ScaleChange>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
