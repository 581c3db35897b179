// The built viewer while nobody can see its window: minimized (mutter on X11), on another
// workspace (i3, sway) or fully covered (X11 without a compositing manager). Hidden it must cost
// next to nothing; shown again it must show the view it had at once, and still take clicks and
// Escape. A close request and a lost display work while it is hidden.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "e2e_checks.h"
#include "nested_desktop.h"
#include "nested_wlroots.h"
#include "viewer_process.h"
#include "x11_window_managers.h"

namespace {

constexpr double MeasuredSeconds = 3;

// A desktop with the viewer on it, and its way of hiding the viewer's window and showing it again.
struct Session {
  virtual ~Session() = default;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  std::optional<ViewerProcess> Viewer;
  WindowId Window = 0;  // the X window that takes the viewer's input
  std::optional<Picture> Where;
  std::string Skip;  // why the desktop cannot run here
};

// The X11 cases run the viewer on the test's display. A window manager frames its window, so
// it is found by its process, not among the top-level windows.
void StartOnX11(Session& session) {
  session.Viewer.emplace();
  std::string found;
  EXPECT_TRUE(Eventually([&] {
    found = RunCommand("xdotool search --onlyvisible --pid " +
                       std::to_string(session.Viewer->Pid()) + " 2>/dev/null")
                .Output;
    return !found.empty();
  })) << session.Viewer->Stderr();
  if (found.empty()) return;
  session.Window = std::stoul(found);
  session.Where.emplace(session.Window);
}

// The Wayland desktops run the viewer in a session nested in the test's display; false where it
// did not come up (or the desktop cannot run here: Skip says why).
bool StartInNestedDesktop(Session& session, const NestedDesktop& desktop) {
  session.Skip = desktop.Skip;
  if (!desktop.Failure.empty()) ADD_FAILURE() << desktop.Failure;
  if (!session.Skip.empty() || !desktop.Failure.empty()) return false;
  session.Viewer.emplace(ViewerLaunch{.Environment = desktop.SessionEnvironment()});
  const auto framed = FindFramedPicture(desktop.Output, desktop.ShownScale());
  if (!framed) return false;
  session.Window = desktop.Output;
  session.Where.emplace(framed->Content);
  return true;
}

// Minimized and restored through the window manager's EWMH messages, as a task bar does.
template <typename WindowManager>
struct MinimizedOnX11 : Session {
  MinimizedOnX11() {
    if constexpr (requires { Manager.Skip; }) Skip = Manager.Skip;
    if (Skip.empty()) StartOnX11(*this);
  }
  void Hide() override { Xdotool("windowminimize " + std::to_string(Window)); }
  void Show() override { Xdotool("windowactivate --sync " + std::to_string(Window)); }
  WindowManager Manager;
};

// i3 frames the window: the viewer's window is no top-level one, and i3 names it.
struct OnAnotherI3Workspace : Session {
  OnAnotherI3Workspace() {
    Viewer.emplace();
    std::string id;
    EXPECT_TRUE(Eventually([&] {
      id = i3.Message("-t get_tree",
                      "[.. | objects | select(.window_properties.instance? == "
                      "\"mandelbrot-viewer\") | .window] | first // empty");
      return !id.empty();
    })) << Viewer->Stderr();
    if (id.empty()) return;
    Window = std::stoul(id);
    Where.emplace(Window);
  }
  void Hide() override { i3.Message("workspace 2"); }
  void Show() override { i3.Message("workspace 1"); }
  I3 i3;
};

// No window manager: the server itself reports the window covered, here by a window of another
// program (one of the test's own would end the test with the display in the lost-display case).
struct CoveredWithoutWindowManager : Session {
  CoveredWithoutWindowManager() { StartOnX11(*this); }
  void Hide() override {
    Cover.emplace(ViewerLaunch{.Command = {"xmessage", "-geometry", "2048x1536+0+0", "cover"},
                               .IsMainWindow = WindowOfClass("Xmessage", 2048, 1536)});
    EXPECT_NE(Cover->WaitForWindow(), 0u) << Cover->Stderr();
  }
  void Show() override { Cover.reset(); }
  std::optional<ViewerProcess> Cover;
};

// A window manager that maps new windows below the others: the viewer's window is covered from
// the moment it maps, which the server tells only then (seen before: it drew at full cost).
struct CoveredFromTheStart : Session {
  CoveredFromTheStart() {
    if (!Manager.Managing) return;
    Cover.emplace(ViewerLaunch{.Command = {"xmessage", "-geometry", "2048x1536+0+0", "cover"},
                               .IsMainWindow = WindowOfClass("Xmessage", 2048, 1536)});
    EXPECT_NE(Cover->WaitForWindow(), 0u) << Cover->Stderr();
    StartOnX11(*this);
  }
  void Hide() override {}  // it is from the start
  void Show() override { Cover.reset(); }
  ManagerMappingBelow Manager;
  std::optional<ViewerProcess> Cover;
};

struct OnAnotherSwayWorkspace : Session {
  OnAnotherSwayWorkspace() {
    if (!Sway.Unavailable.empty() || Sway.Output == 0) return;
    Viewer.emplace(ViewerLaunch{.Environment = Sway.SessionEnvironment()});
    std::optional<SwayWindow> shown;
    EXPECT_TRUE(Eventually([&] {
      shown = FindInSway(Sway);
      return shown && shown->Floats && shown->TitleBarHeight > 0 && shown->Width == 800 &&
             shown->Height == 600;
    })) << "the viewer did not settle in sway: "
        << Viewer->Stderr();
    if (!shown) return;
    Window = Sway.Output;
    Where.emplace(Sway.Output, 1, shown->X, shown->Y);
  }
  void Hide() override { Sway.Swaymsg("workspace 2"); }
  void Show() override { Sway.Swaymsg("workspace 1"); }
  NestedWlroots Sway{NestedWlroots::Sway, 1024, 768};
};

// KDE's Wayland session, minimizing and restoring the window as a desktop script does; the
// viewer on Wayland, as it chooses in a Wayland session.
struct MinimizedByKwin : Session {
  MinimizedByKwin() { StartInNestedDesktop(*this, Desktop); }
  // KWin 5 lists its windows as clients, KWin 6 as windows.
  void SetMinimized(bool minimized) {
    Desktop.RunKwinScript(
        "const all = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
        "for (const w of all)\n"
        "  if (w.resourceClass == 'mandelbrot-viewer') w.minimized = " +
        std::string(minimized ? "true" : "false") + ";\n");
  }
  void Hide() override { SetMinimized(true); }
  void Show() override { SetMinimized(false); }
  NestedDesktop Desktop{NestedDesktop::Kde, 1};
};

// GNOME's Wayland session (mutter alone, no shell): mutter's own key bindings minimize the
// focused window (Super+H) and switch to the next one, a minimized one too (Alt+Tab).
struct MinimizedByMutterOnWayland : Session {
  MinimizedByMutterOnWayland() {
    if (!StartInNestedDesktop(*this, Desktop)) return;
    // Nested mutter passes on no pointer motion until a button is pressed in the window; the
    // viewer ignores the middle button. Elsewhere than the first zoom's pixel, so that moving
    // there is motion the viewer is told of.
    PointAt(Window, Where->X + 200, Where->Y + 150);
    Xdotool("click 2");
  }
  void Press(const char* keys) {
    Focus(Window);
    Xdotool(std::string("key ") + keys);
  }
  void Hide() override { Press("super+h"); }
  void Show() override { Press("alt+Tab"); }
  NestedDesktop Desktop{NestedDesktop::Gnome, 1};
};

struct Case {
  const char* Name;
  std::function<std::unique_ptr<Session>()> Start;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

template <typename Kind>
std::unique_ptr<Session> Start() {
  return std::make_unique<Kind>();
}

const Case Cases[] = {
    {"MutterX11Minimized", Start<MinimizedOnX11<MutterOnX11>>},
    {"I3OtherWorkspace", Start<OnAnotherI3Workspace>},
    {"X11Covered", Start<CoveredWithoutWindowManager>},
    {"SwayOtherWorkspace", Start<OnAnotherSwayWorkspace>},
    {"KdeMinimized", Start<MinimizedByKwin>},
    {"GnomeMinimized", Start<MinimizedByMutterOnWayland>},
};

class HiddenWindow : public testing::TestWithParam<Case> {};

// Zoomed in once (into the costly interior), busy while seen; hidden, idle; seen again, the
// zoomed view at once, and a click still zooms where it lands, and Escape ends it.
TEST_P(HiddenWindow, CostsNothingAndShowsTheZoomedViewWhenShownAgain) {
  const std::unique_ptr<Session> session = GetParam().Start();
  if (!session->Skip.empty()) GTEST_SKIP() << session->Skip;
  ASSERT_TRUE(session->Where.has_value()) << "no viewer window";
  const Picture& picture = *session->Where;
  ExpectReadyForInput(picture);
  const TMandelBrotSet zoomed =
      ExpectAClickAtPixelToZoomAt(picture, TMandelBrotSet(), 1, 400, 300, 400, 300);
  const ViewerProcess& viewer = *session->Viewer;
  const double seen = viewer.CpuShare(MeasuredSeconds);
  EXPECT_GE(seen, BusyShare) << "seen";

  session->Hide();
  const double hidden = HiddenShare(viewer);
  EXPECT_LE(hidden, IdleShare) << "hidden";
  std::printf("share of one core: seen %.1f%%, hidden %.1f%%\n", 100 * seen, 100 * hidden);

  // Shown again: busy from the first second (a window whose pixels the server or compositor
  // kept shows the view even without a new frame), and showing the zoomed view.
  session->Show();
  EXPECT_GE(viewer.CpuShare(1), BusyShare) << "shown again";
  ExpectToShow(picture, zoomed, 1, "shown again");
  ExpectAClickAtPixelToZoomAt(picture, zoomed, 1, 300, 200, 300, 200);
  ExpectEscapeToEndIt(*session->Viewer, session->Window);
}

INSTANTIATE_TEST_SUITE_P(Desktops, HiddenWindow, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.Name);
                         });

// Hidden from the moment it opens, it costs nothing; uncovered, it draws the view at once.
TEST(HiddenFromTheStart, CostsNothingUntilUncovered) {
  CoveredFromTheStart session;
  ASSERT_NE(session.Window, 0u);
  const double hidden = HiddenShare(*session.Viewer);
  EXPECT_LE(hidden, IdleShare) << "covered from the start";
  std::printf("share of one core covered from the start: %.1f%%\n", 100 * hidden);
  session.Show();
  EXPECT_GE(session.Viewer->CpuShare(1), BusyShare) << "uncovered";
  ExpectToShow(*session.Where, TMandelBrotSet(), 1, "uncovered");
  ExpectEscapeToEndIt(*session.Viewer, session.Window);
}

TEST(HiddenWindowEnds, OnACloseRequestWhileMinimized) {
  MinimizedOnX11<MutterOnX11> session;
  if (!session.Skip.empty()) GTEST_SKIP() << session.Skip;
  ASSERT_NE(session.Window, 0u);
  ExpectReadyForInput(session.Window);
  session.Hide();
  EXPECT_LE(HiddenShare(*session.Viewer), IdleShare) << "hidden";
  SendCloseRequest(session.Window);
  EXPECT_EQ(session.Viewer->WaitForExit(WaitLimit(10)), 0) << session.Viewer->Stderr();
}

TEST(HiddenWindowEnds, WithItsLineWhenTheDisplayIsLostWhileCovered) {
  PrivateXServer server;
  std::optional<CoveredWithoutWindowManager> session;
  {
    const DisplayOverride lookThere(server.Display);
    session.emplace();
    ASSERT_NE(session->Window, 0u);
    ExpectReadyForInput(session->Window);
    session->Hide();
    EXPECT_LE(HiddenShare(*session->Viewer), IdleShare) << "hidden";
  }
  server.Stop();
  EXPECT_EQ(session->Viewer->WaitForExit(WaitLimit(10)), 1);
  EXPECT_EQ(session->Viewer->Stderr(),
            "mandelbrot-viewer: lost the connection to the X display " + server.Display + "\n");
}

}  // namespace
