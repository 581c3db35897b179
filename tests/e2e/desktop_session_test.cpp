// The built viewer started with no video-driver variable on GNOME and KDE Wayland sessions (mutter
// and KWin nested in the test's X server), at scale 1 and at scale 2: its window must have a title
// bar with a close box, be 800 x 600 in the desktop's units with every physical pixel computed,
// zoom where it is clicked, and end with status 0 on Escape and on its close box.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_checks.h"
#include "nested_desktop.h"
#include "viewer_process.h"

namespace {

struct Session {
  NestedDesktop::Kind Desktop;
  double Scale;
  std::vector<std::string> Environment = {};  // what the session's programs see besides
  const char* Name;
};

// The close box is the last button of the title bar, at its right end: as wide as the bar is
// high or wider, so the point half the bar's height in from the end lies on it.
void ClickTheCloseBoxToEndIt(ViewerProcess& viewer, const FramedPicture& framed) {
  const Picture& picture = framed.Content;
  const int x =
      picture.X + static_cast<int>(std::lround(800 * picture.Scale)) - framed.TitleBarHeight / 2;
  const int y = picture.Y - framed.TitleBarHeight / 2;
  EXPECT_EQ(viewer.SendAndWaitForExit("mousemove --window " + std::to_string(picture.Window) + " " +
                                      std::to_string(x) + " " + std::to_string(y) + " click 1"),
            0)
      << viewer.Stderr();
}

// Starts the viewer in the session and finds its picture and frame; fails the test without them.
std::optional<FramedPicture> Open(ViewerProcess& viewer, const NestedDesktop& desktop) {
  const double shown = desktop.ShownScale();
  const auto framed = FindFramedPicture(desktop.Output, shown);
  EXPECT_TRUE(framed.has_value()) << "no picture of the set at scale " << shown << ": "
                                  << viewer.Stderr();
  if (!framed) return framed;
  // A title bar is a dozen pixels high at least, scaled like everything else.
  EXPECT_GE(framed->TitleBarHeight, 12 * shown)
      << "no title bar above the picture, unlike the desktop beside the window";
  std::printf("picture of %ld x %ld pixels, %.2f%% like the reference; title bar %d pixels\n",
              std::lround(800 * shown), std::lround(600 * shown),
              100 * AgreementWith(framed->Content, TMandelBrotSet(), 0), framed->TitleBarHeight);
  return framed;
}

// Nested mutter passes the viewer no pointer motion from its window's first frames until a button
// is pressed there (seen in SDL's event log at scale 1, and at scale 2 as clicks that zoomed at
// the pointer's entry point): a middle click, which the viewer ignores, starts the motion; a user
// moving the pointer never meets this. KWin passes the motion from the start.
void WakePointerMotionOfMutter(const Session& session, const Picture& picture) {
  if (session.Desktop != NestedDesktop::Gnome) return;
  PointAt(picture.Window, picture.X + static_cast<int>(400 * picture.Scale),
          picture.Y + static_cast<int>(300 * picture.Scale));
  Xdotool("click 2");
}

// Nested KWin tells a window the pointer's position up to a device pixel off the pixel it draws
// there (KWin 5.27 rounds it to whole units: pixel 601 at scale 2 came as 301.0; KWin 6.3 draws
// the window on whole device pixels but not the pointer: the first pixel of unit 200 at 1.25 came
// as 199.797), so the viewer must zoom at the unit it is told, read in the Wayland messages it
// logs (WAYLAND_DEBUG=1): the position SDL truncates to units. Through XWayland nothing is logged,
// and the unit is the one the pixel is drawn in.
std::pair<int, int> ToldUnit(ViewerProcess& viewer, const Picture& picture, int x, int y) {
  const std::regex motion(R"(wl_pointer[@#][0-9]+\.motion\([0-9]+, (-?[0-9.]+), (-?[0-9.]+)\))");
  const auto motions = [&] {
    const std::string log = viewer.Stderr();
    std::vector<std::pair<double, double>> positions;
    for (auto at = std::sregex_iterator(log.begin(), log.end(), motion);
         at != std::sregex_iterator(); ++at)
      positions.emplace_back(std::stod((*at)[1]), std::stod((*at)[2]));
    return positions;
  };
  const std::size_t before = motions().size();
  PointAt(picture.Window, picture.X + x, picture.Y + y);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitLimit(5));
  auto told = motions();
  for (; told.size() == before && std::chrono::steady_clock::now() < deadline; told = motions())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (told.size() == before)
    return {static_cast<int>(x / picture.Scale), static_cast<int>(y / picture.Scale)};
  return {static_cast<int>(told.back().first), static_cast<int>(told.back().second)};
}

// The size of the last buffer that Mesa made for the viewer's picture, in the Wayland messages it
// logs (libwayland 1.23 names Mesa's queue); nothing where none is logged.
std::optional<std::pair<int, int>> PictureBufferSize(const ViewerProcess& viewer) {
  const std::regex created(
      R"(mesa egl surface queue\} +-> wl_shm_pool#[0-9]+\.create_buffer\(new id wl_buffer#[0-9]+, [0-9]+, ([0-9]+), ([0-9]+),)");
  const std::string log = viewer.Stderr();
  std::optional<std::pair<int, int>> size;
  for (auto at = std::sregex_iterator(log.begin(), log.end(), created);
       at != std::sregex_iterator(); ++at)
    size.emplace(std::stoi((*at)[1]), std::stoi((*at)[2]));
  return size;
}

// Where the output shrinks the viewer's window (see NestedDesktop::ShownScale), the grab cannot
// show its pixels: the buffer the viewer draws must be round(800 s) x round(600 s) pixels, and
// the shrunk picture agrees with the reference of the view in the output's pixels less well, yet
// best with the view of the unit the viewer is told the pointer is in (measured at 1.5: 96.1%
// after the click, 93.3% at most for the units around it, 44.9% for the view before).
constexpr double ShrunkAgreement = 0.95;

double ShrunkAgreementWith(const Picture& picture, const TMandelBrotSet& view, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double agreement = AgreementWith(picture, view, 0);
  while (agreement < ShrunkAgreement && std::chrono::steady_clock::now() < deadline)
    agreement = AgreementWith(picture, view, 0);
  return agreement;
}

void ExpectAShrunkWindowDrawnAtTheScaleToZoomAtTheToldUnit(ViewerProcess& viewer,
                                                           const Picture& picture, double scale) {
  EXPECT_EQ(PictureBufferSize(viewer), std::make_pair(static_cast<int>(std::lround(800 * scale)),
                                                      static_cast<int>(std::lround(600 * scale))));
  const TMandelBrotSet initial;
  Focus(picture.Window);
  EXPECT_GE(ShrunkAgreementWith(picture, initial, WaitLimit(20)), ShrunkAgreement);
  const auto [x, y] = ToldUnit(viewer, picture, 300, 200);
  Xdotool("click 1");
  const double agreement =
      ShrunkAgreementWith(picture, ViewAfterClick(initial, x, y, 2), WaitLimit(10));
  EXPECT_GE(agreement, ShrunkAgreement) << "zoomed in at (" << x << ", " << y << ")";
  for (const auto& [dx, dy] : {std::pair(-1, 0), {1, 0}, {0, -1}, {0, 1}})
    EXPECT_LT(AgreementWith(picture, ViewAfterClick(initial, x + dx, y + dy, 2), 0), agreement)
        << "zoomed in at (" << x + dx << ", " << y + dy << ") rather than (" << x << ", " << y
        << ")";
}

class DesktopSession : public testing::TestWithParam<Session> {};

TEST_P(DesktopSession, TheViewerShowsAFramedSharpWindowZoomsAndEndsByEscapeAndByItsCloseBox) {
  const Session& session = GetParam();
  NestedDesktop desktop(session.Desktop, session.Scale);
  if (!desktop.Failure.empty()) FAIL() << desktop.Failure;
  if (!desktop.Skip.empty()) GTEST_SKIP() << desktop.Skip;
  std::vector<std::string> environment = desktop.SessionEnvironment();
  environment.push_back("WAYLAND_DEBUG=1");  // see ToldUnit
  environment.insert(environment.end(), session.Environment.begin(), session.Environment.end());
  {
    ViewerProcess viewer({.Environment = environment});
    const auto framed = Open(viewer, desktop);
    ASSERT_TRUE(framed.has_value());
    Picture picture = framed->Content;
    picture.PointerUnit = [&](int x, int y) { return ToldUnit(viewer, picture, x, y); };
    WakePointerMotionOfMutter(session, picture);
    if (desktop.ShownScale() == desktop.Scale)
      ExpectTheSetZoomedByClicks(picture);
    else
      ExpectAShrunkWindowDrawnAtTheScaleToZoomAtTheToldUnit(viewer, picture, desktop.Scale);
    ExpectEscapeToEndIt(viewer, desktop.Output);
  }
  ViewerProcess viewer({.Environment = environment});
  const auto framed = Open(viewer, desktop);
  ASSERT_TRUE(framed.has_value());
  ClickTheCloseBoxToEndIt(viewer, *framed);
}

// GNOME with a monitor at scale 1 and one at scale 2 to its right: the viewer opens on the second
// (mutter's primary), mutter's own shortcuts (Super+Shift+Left, then Right) move it to the first
// and back, and on each its picture must have that monitor's scale, the clicks exact on the last.
TEST(DesktopSessionWithTwoMonitors, TheViewerMovedBetweenMonitorsTakesEachOnesScale) {
  NestedDesktop desktop(NestedDesktop::TwoMonitors{});
  if (!desktop.Failure.empty()) FAIL() << desktop.Failure;
  if (!desktop.Skip.empty()) GTEST_SKIP() << desktop.Skip;
  std::vector<std::string> environment = desktop.SessionEnvironment();
  environment.push_back("WAYLAND_DEBUG=1");  // see ToldUnit
  ViewerProcess viewer({.Environment = environment});
  const int half = WindowSize(desktop.Output).first / 2;
  std::optional<FramedPicture> shown;
  for (const auto& [scale, key] :
       {std::pair(2, ""), {1, "super+shift+Left"}, {2, "super+shift+Right"}}) {
    if (*key != '\0') Xdotool(std::string("key ") + key);
    shown = FindFramedPicture(desktop.Output, scale);
    ASSERT_TRUE(shown.has_value())
        << "no picture at scale " << scale << " after '" << key << "': " << viewer.Stderr();
    EXPECT_EQ(shown->Content.X >= half, scale == 2) << "on the other monitor";
    const double agreement = AgreementWith(shown->Content, TMandelBrotSet(), WaitLimit(20));
    EXPECT_GE(agreement, MinimumAgreement) << "at scale " << scale;
    std::printf("picture of %d x %d pixels at (%d, %d), %.2f%% like the reference\n", 800 * scale,
                600 * scale, shown->Content.X, shown->Content.Y, 100 * agreement);
  }
  Picture picture = shown->Content;
  picture.PointerUnit = [&](int x, int y) { return ToldUnit(viewer, picture, x, y); };
  WakePointerMotionOfMutter({NestedDesktop::Gnome, 2, {}, ""}, picture);
  ExpectTheSetZoomedByClicks(picture);
  ExpectEscapeToEndIt(viewer, desktop.Output);
}

// An empty folder for libdecor's plugins: a machine without one, where GNOME leaves Wayland
// windows without a frame; the viewer then goes through XWayland, whose frame mutter draws.
const std::string NoPlugins = "LIBDECOR_PLUGIN_DIR=/nonexistent";

INSTANTIATE_TEST_SUITE_P(
    GnomeAndKde, DesktopSession,
    testing::Values(Session{NestedDesktop::Gnome, 1, {}, "GnomeAtScale1"},
                    Session{NestedDesktop::Gnome, 1.5, {}, "GnomeAtScale1_5"},
                    Session{NestedDesktop::Gnome, 2, {}, "GnomeAtScale2"},
                    Session{NestedDesktop::Kde, 1, {}, "KdeAtScale1"},
                    Session{NestedDesktop::Kde, 1.25, {}, "KdeAtScale1_25"},
                    Session{NestedDesktop::Kde, 1.5, {}, "KdeAtScale1_5"},
                    Session{NestedDesktop::Kde, 1.75, {}, "KdeAtScale1_75"},
                    Session{NestedDesktop::Kde, 2, {}, "KdeAtScale2"},
                    Session{NestedDesktop::Gnome, 1, {NoPlugins}, "GnomeWithoutLibdecorPlugins"},
                    Session{NestedDesktop::Labwc, 1, {}, "LabwcAtScale1"},
                    Session{NestedDesktop::Labwc, 2, {}, "LabwcAtScale2"}),
    [](const testing::TestParamInfo<Session>& info) { return std::string(info.param.Name); });

}  // namespace
