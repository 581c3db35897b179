// The built viewer under tiling window managers, which decide a window's size themselves: i3 on
// X11 and sway on Wayland, each nested in the test's X server, on a screen wider than 4:3 and on
// one taller (a monitor turned upright). The window must float at the size it asked for; in full
// screen its picture keeps its shape, centred between bands of the clear colour, every pixel
// computed, and a click zooms at the unit under the device pixel clicked.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "e2e_checks.h"
#include "fitted_picture.h"
#include "nested_wlroots.h"
#include "shell.h"
#include "viewer_process.h"
#include "x11_window_managers.h"

namespace {

const Screen Screens[] = {WideScreen, TallScreen};

class TilingWindowManager : public testing::TestWithParam<Screen> {};

TEST_P(TilingWindowManager, I3FloatsTheWindowAndInFullScreenItsPictureKeepsItsShapeAndClicksHit) {
  const Screen& screen = GetParam();
  // i3 manages the whole screen: a server of the case's own, of the screen's size.
  PrivateXServer server(std::to_string(screen.Width) + "x" + std::to_string(screen.Height) + "x24");
  const DisplayOverride lookThere(server.Display);
  I3 i3;
  ViewerProcess viewer;
  // i3 frames the window, so it is no top-level window: i3 names it.
  const std::string floating =
      "[.. | objects | .floating_nodes[]? | .. | objects | "
      "select(.window_properties.instance? == \"mandelbrot-viewer\") | .window] | first // empty";
  std::string id;
  ASSERT_TRUE(Eventually([&] { return !(id = i3.Message("-t get_tree", floating)).empty(); }))
      << "the viewer's window floats nowhere: " << i3.Message("-t get_tree") << viewer.Stderr();
  const WindowId window = std::stoul(id);
  EXPECT_EQ(WindowSize(window), std::pair(800, 600));
  ExpectReadyForInput(window);

  i3.Message("'[id=" + id + "] fullscreen enable'");
  ASSERT_TRUE(Eventually([&] {
    return WindowSize(window) == std::pair(screen.Width, screen.Height);
  })) << "full screen";
  ExpectTheFittedPictureToZoomWhereClicked(screen, window, 0, 0);

  i3.Message("'[id=" + id + "] fullscreen disable'");
  EXPECT_TRUE(Eventually([&] { return WindowSize(window) == std::pair(800, 600); }))
      << "back from full screen";
  ExpectEscapeToEndIt(viewer, window);
}

TEST_P(TilingWindowManager, SwayFloatsTheWindowAndInFullScreenItsPictureKeepsItsShapeAndClicksHit) {
  const Screen& screen = GetParam();
  NestedWlroots sway(NestedWlroots::Sway, screen.Width, screen.Height);
  ASSERT_TRUE(sway.Unavailable.empty()) << sway.Unavailable;
  ASSERT_NE(sway.Output, 0u);
  ViewerProcess viewer(ViewerLaunch{.Environment = sway.SessionEnvironment()});
  // sway may show the window once before it settles on a frame (seen with sway 1.10): wait for
  // the floating, framed window, and name what showed instead if it never comes.
  std::optional<SwayWindow> shown;
  const bool settled = Eventually([&] {
    shown = FindInSway(sway);
    return shown && shown->Floats && shown->TitleBarHeight > 0 && shown->Width == 800 &&
           shown->Height == 600;
  });
  ASSERT_TRUE(shown.has_value()) << "the viewer did not show in sway: " << viewer.Stderr();
  ASSERT_TRUE(settled) << "sway shows the viewer " << (shown->Floats ? "floating" : "tiled")
                       << " at " << shown->Width << " x " << shown->Height << ", its title bar "
                       << shown->TitleBarHeight << " pixels high, not floating at 800 x 600 "
                       << "with a title bar";
  ExpectReadyForInput({sway.Output, 1, shown->X, shown->Y});

  sway.Swaymsg("'[app_id=\"mandelbrot-viewer\"] fullscreen enable'");
  ASSERT_TRUE(Eventually([&] {
    shown = FindInSway(sway);
    return shown && shown->Width == screen.Width && shown->Height == screen.Height;
  })) << "full screen";
  ExpectTheFittedPictureToZoomWhereClicked(screen, sway.Output, shown->X, shown->Y);

  sway.Swaymsg("'[app_id=\"mandelbrot-viewer\"] fullscreen disable'");
  EXPECT_TRUE(Eventually([&] {
    shown = FindInSway(sway);
    return shown && shown->Width == 800 && shown->Height == 600;
  })) << "back from full screen";
  ExpectEscapeToEndIt(viewer, sway.Output);
}

INSTANTIATE_TEST_SUITE_P(WideAndTall, TilingWindowManager, testing::ValuesIn(Screens),
                         [](const testing::TestParamInfo<Screen>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
