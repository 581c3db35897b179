// The built viewer started as on a Wayland session, with no video-driver variable: Weston nested
// in the test's X server is the compositor, and the test's X server stands for the session's
// XWayland (DISPLAY), as GNOME and KDE give both to their programs.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "nested_weston.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

// A program of the session: Wayland and the X server both reachable, and no SDL_VIDEODRIVER.
std::vector<std::string> SessionWithXServer(const NestedWeston& weston,
                                            const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment = weston.SessionEnvironment();
  environment.back() = std::string("DISPLAY=") + std::getenv("DISPLAY");
  environment.push_back("SDL_VIDEODRIVER=");
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

// Given two outputs, Weston's kiosk shell puts the viewer on the second (the one of 800 x 600
// pixels; the first has twice as many each way) only by its app id,
// mandelbrot-viewer; the viewer must keep that id when its executable has another name.
TEST(WaylandSession, TheViewerTalksWaylandAndKeepsItsAppIdUnderAnotherName) {
  NestedWeston weston({2, 1});
  ASSERT_NE(weston.Output, 0u);
  const TemporaryFolder folder("renamed-viewer");
  const std::string renamed = folder.Path + "/fractals";
  std::filesystem::copy_file(VIEWER_PATH, renamed);
  ViewerProcess viewer({.Command = {renamed}, .Environment = SessionWithXServer(weston)});
  ExpectReadyForInput(weston.Output);
  EXPECT_EQ(viewer.WaitForWindow(1), 0u) << "no X window of the viewer's";
  ExpectEscapeToEndIt(viewer, weston.Output);
  weston.ExpectACleanStop();
}

TEST(WaylandSession, ALostCompositorEndsTheViewerWithStatusOneAndALineThatNamesTheDisplay) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  ViewerProcess viewer({.Environment = SessionWithXServer(weston)});
  ExpectReadyForInput(weston.Output);
  kill(weston.Process.Pid(), SIGKILL);
  const auto status = viewer.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the viewer hangs without its compositor";
  EXPECT_EQ(*status, 1) << viewer.Stderr();
  EXPECT_EQ(viewer.Stderr(), "mandelbrot-viewer: lost the connection to the Wayland display " +
                                 weston.Socket + "\n");
}

// Mesa told to drop fragment shaders from the OpenGL context, as the X11 tests do.
const std::vector<std::string> NoShaders = {"MESA_GL_VERSION_OVERRIDE=1.5",
                                            "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"};

// The warning box as the viewer shows it on X11, above its window: its pixels.
Image WarningBoxOnX11() {
  ViewerProcess viewer({.Environment = NoShaders});
  const WindowId box = viewer.WaitForDialog();
  if (box == 0) return {};
  const auto [width, height] = WindowSize(box);
  return GrabWindow(box, width, height);
}

// SDL draws a box over a Wayland window only through zenity; without it the viewer's box comes
// through the session's X server, with the same text and button as on X11.
TEST(WaylandSession, WithoutZenityTheWarningBoxStillShowsAndOkEndsTheViewerWithStatusZero) {
  const Image expected = WarningBoxOnX11();
  ASSERT_FALSE(expected.empty()) << "the box on X11";

  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  const TemporaryFolder noPrograms("no-zenity");
  std::vector<std::string> environment = SessionWithXServer(weston, NoShaders);
  environment.push_back("PATH=" + noPrograms.Path);
  ViewerProcess viewer(
      {.Environment = environment, .IsMainWindow = WindowTitled("Mandelbrot Viewer")});
  const WindowId box = viewer.WaitForWindow();
  ASSERT_NE(box, 0u) << viewer.Stderr();
  const auto [width, height] = WindowSize(box);
  EXPECT_EQ(ShareMatching(GrabWindow(box, width, height), expected), 1.0)
      << "the box on X11 is " << expected.size() << " pixels, this one " << width << " x "
      << height;
  EXPECT_TRUE(viewer.Running()) << "the box waits for the user";

  ClickTheOkButton(box);
  EXPECT_EQ(viewer.WaitForExit(), 0);
  EXPECT_EQ(viewer.Stderr().find("GLSL"), std::string::npos) << "the box itself was shown";
}

// Where Wayland gives no OpenGL window (here: EGL finds no driver; X11 draws through GLX), the
// viewer opens its window on the X server instead, with the class the menu entry names.
TEST(WaylandSession, WithoutOpenGlOnWaylandTheViewerFallsBackToX11) {
  NestedWeston weston({1});
  ASSERT_NE(weston.Output, 0u);
  ViewerProcess viewer(
      {.Environment = SessionWithXServer(weston, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"})});
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  EXPECT_EQ(RunCommand("xprop -id " + std::to_string(window) + " WM_CLASS").Output,
            "WM_CLASS(STRING) = \"mandelbrot-viewer\", \"mandelbrot-viewer\"\n");
  ExpectReadyForInput(window);
  ExpectEscapeToEndIt(viewer, window);
}

}  // namespace
