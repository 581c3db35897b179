// The built viewer under the X11 window managers that users run, each on a display of its own,
// wider than 4:3. Under every one the window must show the picture soon after the start, have the
// focus as it appears (else the first click only focuses it), keep its picture 4:3 and centred in
// full screen and zoom where clicked there, draw nothing while the manager hides it (another
// workspace or tag, minimized) and show its view at once when shown again, and end with status 0
// on Escape and on the manager's own close.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

#include "e2e_checks.h"
#include "fitted_picture.h"
#include "shell.h"
#include "viewer_process.h"
#include "x11_window_managers.h"

namespace {

// A window manager, and its ways of hiding a window, showing it again and closing it, as shell
// commands in which {window} stands for the viewer's window.
struct WindowManagerCase {
  const char* Name;
  X11WindowManager::Setup Setup;
  const char* Hide;
  const char* Show;
  const char* Close;  // as the manager's close box or key closes a window
  // Whether it puts a window of fixed size in full screen when asked (FVWM does not).
  bool FullScreen = true;
};

void PrintTo(const WindowManagerCase& c, std::ostream* out) { *out << c.Name; }

const char* const Minimize = "xdotool windowminimize {window}";
const char* const Activate = "xdotool windowactivate --sync {window}";
const char* const CloseByEwmh = "wmctrl -i -c {window}";

// herbstluftwm with a start-up script of the user's own that sets no rules, as many write one:
// a second tag, and a mark the test waits for. Its built-in rules focus a new window only where it
// is no dialog (Debian's script has every new window focused).
const X11WindowManager::Setup Herbstluftwm{
    "herbstluftwm",
    {"herbstluftwm"},
    ".config/herbstluftwm/autostart",
    "#!/bin/sh\nherbstclient add second\nherbstclient new_attr bool my_started true\n",
    "herbstclient get_attr my_started"};

const WindowManagerCase Cases[] = {
    // Its frame unmapped on another tag, the window is unviewable with no event of its own.
    {"Awesome",
     {"awesome", {"dbus-run-session", "--", "awesome"}},
     "wmctrl -s 1",
     "wmctrl -s 0",
     CloseByEwmh},
    {"Herbstluftwm", Herbstluftwm, "herbstclient use_index 1", "herbstclient use_index 0",
     "herbstclient close {window}"},
    // openbox names itself the screen's manager before it has started up, and never maps a
    // window asked for meanwhile (any program's; a second or more while fontconfig builds its
    // cache, as on a new machine): its start-up command tells when it is done.
    {"Openbox",
     {"openbox",
      {"openbox", "--sm-disable", "--startup", "touch {home}/started"},
      "",
      "",
      "test -e {home}/started"},
     Minimize,
     Activate,
     CloseByEwmh},
    // Without a program to set the background with, fluxbox's first start shows a message box
    // over the new windows, unless the style sets none.
    {"Fluxbox",
     {"fluxbox", {"fluxbox"}, ".fluxbox/overlay", "background: none\n"},
     "wmctrl -s 1",
     "wmctrl -s 0",
     CloseByEwmh},
    {"Icewm", {"icewm", {"icewm"}}, Minimize, Activate, CloseByEwmh},
    // FVWM3 1.1 ignores EWMH requests to change desks (`wmctrl -s`, `xdotool set_desktop`): the
    // desk stays, and every window stays viewable. Its own keys (default configuration, 1.0 too)
    // do change desks: they unmap the frames of the desk left and set its windows Iconic.
    {"Fvwm3",
     {"fvwm3", {"fvwm3"}},
     "xdotool key ctrl+F2",
     "xdotool key ctrl+F1",
     CloseByEwmh,
     false},
    {"Bspwm",
     {"bspwm", {"bspwm"}, ".config/bspwm/bspwmrc", "#!/bin/sh\nbspc monitor -d I II\n"},
     "bspc desktop -f II",
     "bspc desktop -f I",
     "bspc node {window} --close"},
    // dwm moves the windows of other tags off the screen; its keys are Alt's.
    {"Dwm", {"dwm", {"dwm"}}, "xdotool key alt+2", "xdotool key alt+1", "xdotool key alt+shift+c"},
    {"I3",
     {"i3-wm", {"i3"}, ".config/i3/config", "font pango:monospace 8\n"},
     "i3-msg workspace 2",
     "i3-msg workspace 1",
     "i3-msg '[id={window}] kill'"},
};

// The command with the window's id in place of {window}; the command must succeed.
void RunOn(std::string command, WindowId window) {
  const std::string mark = "{window}";
  for (auto at = command.find(mark); at != std::string::npos; at = command.find(mark))
    command.replace(at, mark.size(), std::to_string(window));
  const CommandResult result = RunCommand(command + " 2>&1", 30);
  EXPECT_EQ(result.Status, 0) << command << ": " << result.Output;
}

// The viewer's window, framed by the manager so no top-level window, once it is on screen; 0 if
// it is not within the time.
WindowId ViewerWindow(const ViewerProcess& viewer, double seconds) {
  std::string found;
  Eventually(
      [&] {
        found = RunCommand("xdotool search --onlyvisible --pid " + std::to_string(viewer.Pid()) +
                           " 2>/dev/null | head -n 1")
                    .Output;
        return !found.empty();
      },
      seconds);
  return found.empty() ? 0 : std::stoul(found);
}

// The window that has the keyboard focus; 0 where none has.
WindowId FocusedWindow() {
  const std::string focused = RunCommand("xdotool getwindowfocus 2>/dev/null").Output;
  return focused.empty() ? 0 : std::stoul(focused);
}

// The picture in the window's size now: the window manager decides it (tiled, full screen).
Picture PictureNow(WindowId window) { return FittedPicture(window, WindowSize(window)); }

// Whether the picture in the window's size now shows the view.
bool ShowsNow(WindowId window, const TMandelBrotSet& view) {
  return AgreementWith(PictureNow(window), view, 0) >= MinimumAgreement;
}

// The window comes, showing the initial view in the size the manager gives it, within 10 s of
// the start.
WindowId ExpectThePictureSoon(const ViewerProcess& viewer) {
  using Clock = std::chrono::steady_clock;
  constexpr double Seconds = 10;
  const auto start = Clock::now();
  const WindowId window = ViewerWindow(viewer, WaitLimit(Seconds));
  if (window == 0) return 0;
  const double left = Seconds - std::chrono::duration<double>(Clock::now() - start).count();
  const bool shown = Eventually([&] { return ShowsNow(window, TMandelBrotSet()); },
                                WaitLimit(std::max(left, 0.0)));
  const auto [width, height] = WindowSize(window);
  EXPECT_TRUE(shown) << "the initial view within " << Seconds << " s of the start, in " << width
                     << " x " << height;
  return window;
}

// A click of the button (1 left, 3 right) at the first pixel of the unit of the picture zooms (in
// or out) there.
TMandelBrotSet ExpectAClickToZoomAt(const Picture& picture, const TMandelBrotSet& before,
                                    int button, int unitX, int unitY) {
  const int width = static_cast<int>(std::lround(800 * picture.Scale));
  const int height = static_cast<int>(std::lround(600 * picture.Scale));
  return ExpectAClickAtPixelToZoomAt(picture, before, button, (unitX * width + 799) / 800,
                                     (unitY * height + 599) / 600, unitX, unitY);
}

bool IsFullScreen(WindowId window) {
  return RunCommand("xprop -id " + std::to_string(window) +
                    " _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN")
             .Status == 0;
}

// In full screen, in the size the manager gives it there (some keep a window's fixed size), the
// window shows the view fitted and a right click zooms out where it lands; back from full screen,
// it shows the view it leads to, which this returns.
TMandelBrotSet ExpectTheFittedPictureInFullScreen(WindowId window, const TMandelBrotSet& before) {
  RunOn("wmctrl -i -r {window} -b add,fullscreen", window);
  EXPECT_TRUE(Eventually([&] { return IsFullScreen(window) && ShowsNow(window, before); }))
      << "the view in full screen";
  const auto size = WindowSize(window);
  std::printf("full screen: %d x %d\n", size.first, size.second);
  const Picture fitted = FittedPicture(window, size);
  ExpectBlankBands(fitted, size);
  const TMandelBrotSet after = ExpectAClickToZoomAt(fitted, before, 3, 500, 450);
  RunOn("wmctrl -i -r {window} -b remove,fullscreen", window);
  EXPECT_TRUE(Eventually([&] { return !IsFullScreen(window) && ShowsNow(window, after); }))
      << "back from full screen";
  return after;
}

class WindowManagers : public testing::TestWithParam<WindowManagerCase> {};

TEST_P(WindowManagers, ShowTheViewerFocusedFittedAndIdleWhileHiddenAndLetItEnd) {
  const WindowManagerCase& wm = GetParam();
  const X11WindowManager manager(wm.Setup);
  if (!manager.Skip.empty()) GTEST_SKIP() << manager.Skip;
  {
    ViewerProcess viewer;
    const WindowId window = ExpectThePictureSoon(viewer);
    ASSERT_NE(window, 0u) << "no viewer window on screen: " << viewer.Stderr();
    // Before anything of the test's gives it the focus.
    EXPECT_TRUE(Eventually([&] { return FocusedWindow() == window; }, 5))
        << "the window has no focus as it appears: the first click would only focus it (the "
           "focus is on window "
        << FocusedWindow() << ")";
    const TMandelBrotSet zoomed =
        ExpectAClickToZoomAt(PictureNow(window), TMandelBrotSet(), 1, 300, 200);

    const TMandelBrotSet view =
        wm.FullScreen ? ExpectTheFittedPictureInFullScreen(window, zoomed) : zoomed;

    RunOn(wm.Hide, window);
    const double hidden = HiddenShare(viewer);
    EXPECT_LE(hidden, IdleShare) << "hidden";
    std::printf("share of one core hidden: %.1f%%\n", 100 * hidden);
    RunOn(wm.Show, window);
    EXPECT_GE(viewer.CpuShare(1), BusyShare) << "shown again";
    ExpectToShow(PictureNow(window), view, 1, "shown again");
    ExpectEscapeToEndIt(viewer, window);
  }
  ViewerProcess viewer;
  const WindowId window = ExpectThePictureSoon(viewer);
  ASSERT_NE(window, 0u) << "no viewer window on screen: " << viewer.Stderr();
  RunOn(wm.Close, window);
  EXPECT_EQ(viewer.WaitForExit(WaitLimit(10)), 0) << "closed by the window manager";
}

INSTANTIATE_TEST_SUITE_P(X11, WindowManagers, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<WindowManagerCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
