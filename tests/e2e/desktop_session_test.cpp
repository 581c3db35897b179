// The built viewer started with no video-driver variable on GNOME and KDE Wayland sessions (mutter
// and KWin nested in the test's X server), at scale 1 and at scale 2: its window must have a title
// bar with a close box, be 800 x 600 in the desktop's units with every physical pixel computed,
// zoom where it is clicked, and end with status 0 on Escape and on its close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_checks.h"
#include "nested_desktop.h"
#include "shrunk_picture.h"
#include "viewer_process.h"

namespace {

struct Session {
  NestedDesktop::Kind Desktop;
  double Scale;
  std::vector<std::string> Environment = {};  // what the session's programs see besides
  const char* Name;
};

// Names the session in a failing case's message.
void PrintTo(const Session& session, std::ostream* out) { *out << session.Name; }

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
// logs (WAYLAND_DEBUG=1): the position SDL truncates to units. Moves the pointer over pixel
// (x, y) of the picture; nothing where no motion is logged (through XWayland).
std::optional<std::pair<int, int>> LoggedUnit(ViewerProcess& viewer, const Picture& picture, int x,
                                              int y) {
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
  if (told.size() == before) return std::nullopt;
  return std::pair(static_cast<int>(told.back().first), static_cast<int>(told.back().second));
}

// The unit logged, or through XWayland, which logs none, the unit the pixel is drawn in.
std::pair<int, int> ToldUnit(ViewerProcess& viewer, const Picture& picture, int x, int y) {
  return LoggedUnit(viewer, picture, x, y)
      .value_or(
          std::pair(static_cast<int>(x / picture.Scale), static_cast<int>(y / picture.Scale)));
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

// Where the output shrinks the viewer's window (see NestedDesktop::ShownScale), the buffer the
// viewer draws must be round(800 s) x round(600 s) pixels, and the picture shown must be that of
// the view the clicks lead to, shrunk as mutter shrinks it (ShrunkReference), by its detail
// (DetailAgreement). Measured at 1.5 on mutter 48: the view of the unit clicked 85.4% (zoom in)
// and 87.4% (zoom out), a view one unit off 4-7% and 10-14%. Over all pixels a one-unit-off
// zoom-out agrees 97.9% against 99.8% for the right one, too narrow to tell them apart safely.
constexpr double ShrunkAgreement = 0.5;

// The lower detail agreement of two grabs 100 ms apart with the view, grabbing again until it
// reaches ShrunkAgreement or the time runs out.
double ShrunkAgreementWith(const Picture& picture, double scale, const TMandelBrotSet& view,
                           double seconds) {
  const int width = static_cast<int>(std::lround(800 * picture.Scale));
  const int height = static_cast<int>(std::lround(600 * picture.Scale));
  const Image expected = ShrunkReference(view, static_cast<int>(std::lround(800 * scale)),
                                         static_cast<int>(std::lround(600 * scale)), width, height);
  const auto agreement = [&] {
    return DetailAgreement(GrabWindow(picture.Window, width, height, picture.X, picture.Y),
                           expected, width, height);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    const double first = agreement();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double lower = std::min(first, agreement());
    if (lower >= ShrunkAgreement || std::chrono::steady_clock::now() >= deadline) return lower;
  }
}

// A click of the button (1 left, 3 right) at pixel (x, y) of the shrunk picture must zoom the view
// before at the unit the viewer was told, which its log must show (nothing is assumed here) and
// which must be the unit the pixel shows (mutter tells it exactly), and the picture then show
// that view and not the view of a unit beside it. Returns that view.
TMandelBrotSet ExpectAShrunkClickToZoomAtTheToldUnit(ViewerProcess& viewer, const Picture& picture,
                                                     double scale, const TMandelBrotSet& before,
                                                     int button, int x, int y) {
  const auto told = LoggedUnit(viewer, picture, x, y);
  EXPECT_TRUE(told.has_value()) << "no pointer motion logged for pixel (" << x << ", " << y << ")";
  if (!told) return before;
  EXPECT_EQ(*told,
            std::pair(static_cast<int>(x / picture.Scale), static_cast<int>(y / picture.Scale)))
      << "the unit told for pixel (" << x << ", " << y << ")";
  Xdotool("click " + std::to_string(button));
  const double zoom = button == 1 ? 2 : 0.5;
  const char* way = button == 1 ? "in" : "out";
  const auto [unitX, unitY] = *told;
  const TMandelBrotSet after = ViewAfterClick(before, unitX, unitY, zoom);
  const double agreement = ShrunkAgreementWith(picture, scale, after, WaitLimit(10));
  EXPECT_GE(agreement, ShrunkAgreement)
      << "zoomed " << way << " at (" << unitX << ", " << unitY << ")";
  double beside = 0;
  for (const auto& [dx, dy] : {std::pair(-1, 0), {1, 0}, {0, -1}, {0, 1}}) {
    const double off = ShrunkAgreementWith(picture, scale,
                                           ViewAfterClick(before, unitX + dx, unitY + dy, zoom), 0);
    EXPECT_LT(off, ShrunkAgreement)
        << "zoomed " << way << " at (" << unitX + dx << ", " << unitY + dy << ") too";
    beside = std::max(beside, off);
  }
  std::printf("zoomed %s at (%d, %d): %.1f%% of the detail, the units beside it %.1f%% at most\n",
              way, unitX, unitY, 100 * agreement, 100 * beside);
  return after;
}

void ExpectAShrunkWindowDrawnAtTheScaleToZoomAtTheToldUnit(ViewerProcess& viewer,
                                                           const Picture& picture, double scale) {
  EXPECT_EQ(PictureBufferSize(viewer), std::make_pair(static_cast<int>(std::lround(800 * scale)),
                                                      static_cast<int>(std::lround(600 * scale))));
  const TMandelBrotSet initial;
  Focus(picture.Window);
  EXPECT_GE(ShrunkAgreementWith(picture, scale, initial, WaitLimit(20)), ShrunkAgreement)
      << "initial view";
  const TMandelBrotSet zoomedIn =
      ExpectAShrunkClickToZoomAtTheToldUnit(viewer, picture, scale, initial, 1, 300, 200);
  ExpectAShrunkClickToZoomAtTheToldUnit(viewer, picture, scale, zoomedIn, 3, 500, 450);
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

// Whether mutter has put the viewer's window where it stays, as the viewer's Wayland log tells
// (see ToldUnit): the window has the focus, and since the log was `from` long the picture's
// surface entered a monitor and was committed after that, drawn at the monitor's scale (SDL sets
// the scale as it enters). Before that mutter may still place the window: seen here, a new window
// found 24 pixels below where it then stayed. A window moved to another monitor shows its old
// buffer scaled to the monitor until the viewer draws at the monitor's scale.
bool PlacedToStay(const ViewerProcess& viewer, std::size_t from) {
  const std::string log = viewer.Stderr();
  std::smatch surface, focus;
  const std::regex made(
      R"(get_xdg_surface\(new id xdg_surface[@#][0-9]+, (wl_surface[@#][0-9]+)\))");
  if (from > log.size() || !std::regex_search(log, surface, made)) return false;
  const std::string picture = surface[1].str();
  if (!std::regex_search(log, focus,
                         std::regex(R"(wl_keyboard[@#][0-9]+\.enter\([0-9]+, )" + picture + ",")))
    return false;
  const std::size_t entered = log.find(picture + ".enter(", from);
  if (entered == std::string::npos) return false;
  const auto focused = static_cast<std::size_t>(focus.position(0));
  return log.find(picture + ".commit()", std::max(entered, focused)) != std::string::npos;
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
    const std::size_t logged = viewer.Stderr().size();
    if (*key != '\0') Xdotool(std::string("key ") + key);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitLimit(30));
    while (!PlacedToStay(viewer, logged) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(PlacedToStay(viewer, logged))
        << "the window did not take its place after '" << key << "': " << viewer.Stderr();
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
