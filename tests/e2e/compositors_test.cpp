// The built viewer under Wayland compositors that give its window a size of their own, each
// nested in the test's X server: cage, the kiosk, and phoc, the phone desktop's (Phosh), give it
// the whole output. The picture must come within ten seconds as the largest 4:3 rectangle of what
// it was given, centred, every pixel computed; a click zooms at the unit under the pixel clicked,
// and Escape ends the viewer with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "fitted_picture.h"
#include "nested_wlroots.h"
#include "viewer_process.h"

namespace {

struct Compositor {
  NestedWlroots::Kind Kind;
  double OutputScale;  // the output's pixels a unit of the desktop
  Screen Output;       // in pixels, with the picture on it and the clicks
};

// cage and phoc refuse to draw frames, so libdecor's plugin draws the title bar, 24 units high,
// above the window's content; both put the content at the top of the output and the title bar
// above it, out of sight (but older phoc, which keeps it on the output, the content below it).
// The picture is the largest 4:3 rectangle of the content's size.
// cage's output is always 1024 x 768: the picture is 992 x 744 pixels, 16 from the left, 1.24 a
// unit, and each unit holds a whole pixel besides its first (372 / 1.24 = 300, 373 / 1.24 =
// 300.8), the one clicked, since wlroots' X11 backend may hand on a pointer a hair before the pixel
// (see the tiling tests). phoc's wide output leaves 1440 x 876 pixels: 1168 x 876, 136 from the
// left, 1.46 a unit. A phone held upright (360 x 720 units at scale 2) leaves 360 x 696 units: a
// picture of 720 x 540 pixels, 426 from the top; the viewer sees the pointer in whole units of the
// desktop, two pixels each, so an odd pixel clicked stands for the even one before it:
// 272 / 0.9 = 302.2 and (606 - 426) / 0.9 = 200; 450 / 0.9 = 500 and (832 - 426) / 0.9 = 451.1.
constexpr int TitleBarUnits = 24;
const Compositor Compositors[] = {
    {NestedWlroots::Cage,
     1,
     {1024, 768, 1.24, 16, 0, {373, 249, 300, 200}, {621, 559, 500, 450}, "Cage"}},
    {NestedWlroots::Phoc,
     1,
     {1440, 900, 1.46, 136, 0, {439, 293, 300, 200}, {731, 658, 500, 450}, "PhocWide"}},
    {NestedWlroots::Phoc,
     2,
     {720, 1440, 0.9, 0, 426, {273, 181, 302, 200}, {451, 407, 500, 451}, "PhocPhoneUpright"}},
};

void PrintTo(const Compositor& compositor, std::ostream* out) { PrintTo(compositor.Output, out); }

class WaylandCompositor : public testing::TestWithParam<Compositor> {};

TEST_P(WaylandCompositor, TheLargest43PictureFillsTheWindowItGivesClicksHitAndEscapeEndsIt) {
  const Compositor& compositor = GetParam();
  NestedWlroots nested(compositor.Kind, compositor.Output.Width, compositor.Output.Height,
                       compositor.OutputScale);
  if (!nested.Unavailable.empty()) GTEST_SKIP() << nested.Unavailable;
  ASSERT_NE(nested.Output, 0u);
  ViewerProcess viewer(ViewerLaunch{.Environment = nested.SessionEnvironment()});
  // The content's top on the output, and the output below it.
  const int top = nested.TitleBarOnOutput ? TitleBarUnits * compositor.OutputScale : 0;
  Screen screen = compositor.Output;
  screen.Height -= top;
  ExpectToShow({nested.Output, screen.Scale, screen.PictureX, top + screen.PictureY},
               TMandelBrotSet(), WaitLimit(10), "the initial view");
  ExpectTheFittedPictureToZoomWhereClicked(screen, nested.Output, 0, top);
  ExpectEscapeToEndIt(viewer, nested.Output);
  // Mesa may warn there (testing's, without a GPU device); the viewer itself has nothing to say.
  EXPECT_EQ(viewer.Stderr().find("mandelbrot-viewer:"), std::string::npos) << viewer.Stderr();
}

// Without a libdecor plugin, cage's refusal to draw the frame it offers once left SDL 2.32 waiting
// for ever for a window it had remade through libdecor: no window, and nothing but a kill ended
// the viewer. It must come up all the same, in cage or, once the compositor has not shown it in
// ten seconds, on X11; Escape then ends it with status 0.
TEST(WaylandCompositorRefusingFrames, WithoutALibdecorPluginTheViewerStillComesUpAndEndsOnEscape) {
  NestedWlroots cage(NestedWlroots::Cage, 1024, 768);
  if (!cage.Unavailable.empty()) GTEST_SKIP() << cage.Unavailable;
  ASSERT_NE(cage.Output, 0u);
  std::vector<std::string> environment = cage.SessionEnvironment();
  environment.erase(std::remove(environment.begin(), environment.end(), "DISPLAY="),
                    environment.end());  // the test's X server, to start again on
  environment.push_back("LIBDECOR_PLUGIN_DIR=/nonexistent");
  ViewerProcess viewer(ViewerLaunch{.Environment = environment});
  // Without a plugin libdecor draws no title bar: the content is the whole output.
  const Picture inCage{cage.Output, 1.28};
  WindowId shown = 0;
  ASSERT_TRUE(Eventually(
      [&] {
        shown = viewer.WaitForWindow(0.5);
        return shown != 0 || DetailOfPicture(inCage, TMandelBrotSet()) >= MinimumDetailAgreement;
      },
      WaitLimit(25)))
      << "no picture, in cage or on X11: " << viewer.Stderr();
  const WindowId window = shown != 0 ? shown : cage.Output;
  if (shown != 0) {
    EXPECT_NE(viewer.Stderr().find("the Wayland compositor did not show the window within 10 "
                                   "seconds; starting again on X11\n"),
              std::string::npos)
        << viewer.Stderr();
  }
  ExpectReadyForInput(shown != 0 ? Picture(shown) : inCage);
  ExpectEscapeToEndIt(viewer, window);
}

INSTANTIATE_TEST_SUITE_P(KioskAndPhone, WaylandCompositor, testing::ValuesIn(Compositors),
                         [](const testing::TestParamInfo<Compositor>& info) {
                           return std::string(info.param.Output.Name);
                         });

// Mir gives a new window its output less its frame where the two would not fit: 788 x 570 of an
// 800 x 600 output. A window that kept its 800 x 600 had Mir's frame cross the picture; the
// viewer's buffers must take the size Mir gives (the picture fits in them as everywhere). Mir
// places the window partly off so small an output, so the check is on what the viewer hands Mir,
// seen in the protocol (WAYLAND_DEBUG), rather than on the screen.
TEST(WaylandCompositorFittingTheScreen, MirsSmallerSizeIsTakenAndEscapeEndsIt) {
  NestedWlroots mir(NestedWlroots::Mir, 800, 600);
  if (!mir.Unavailable.empty()) GTEST_SKIP() << mir.Unavailable;
  ASSERT_NE(mir.Output, 0u);
  std::vector<std::string> environment = mir.SessionEnvironment();
  environment.push_back("WAYLAND_DEBUG=client");
  ViewerProcess viewer(ViewerLaunch{.Environment = environment});
  const std::regex offered(R"(xdg_toplevel[@#]\d+\.configure\(788, 570,)");
  const std::regex taken(R"(create_buffer\(new id wl_buffer[@#]\d+, \d+, 788, 570,)");
  std::string log;
  const bool took = Eventually(
      [&] {
        log = viewer.Stderr();
        std::smatch offer;
        if (!std::regex_search(log, offer, offered)) return false;
        const std::string after = offer.suffix();
        return std::regex_search(after, taken);
      },
      WaitLimit(20));
  EXPECT_TRUE(took) << "no 788 x 570 buffer after Mir offered that size; the protocol:\n"
                    << log.substr(0, 20000);
  ExpectEscapeToEndIt(viewer, mir.Output);
}

}  // namespace
