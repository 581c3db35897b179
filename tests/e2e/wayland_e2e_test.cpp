// The built viewer talking Wayland natively (SDL_VIDEODRIVER=wayland) to a Weston compositor
// nested in the test's X server. Each of Weston's outputs is one X window of 800 x 600 units, as
// many pixels at scale 1 and 1600 x 1200 at scale 2 (a high-density screen); its kiosk shell lays
// the viewer's surface exactly over one, and X input sent to that window reaches the viewer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

// Whether the compositor's socket appeared before the time ran out or the compositor ended.
bool WaitForSocket(ViewerProcess& compositor, const std::string& path, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  struct stat status {};
  while (compositor.Running() && std::chrono::steady_clock::now() < deadline) {
    if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Starts Weston with one output for each of the scales, and then the viewer, which Weston shows
// on the last output; the viewer shows the set there, zooms where it is clicked and ends with
// status 0 on Escape.
void ExpectTheViewerToRunInWeston(const std::vector<int>& scales) {
  // A private runtime folder (0700, as Wayland wants it) for the compositor's socket.
  const TemporaryFolder runtime("viewer-wayland");
  const std::string socket = "viewer-test";
  const std::string config = runtime.Path + "/weston.ini";
  // The kiosk shell puts a program on the output that lists its app id, which SDL takes from the
  // executable's name.
  for (std::size_t i = 0; i < scales.size(); ++i)
    std::ofstream(config, std::ios::app)
        << "[output]\nname=X" << i + 1 << "\nmode=800x600\nscale=" << scales[i] << "\n"
        << (i + 1 == scales.size() ? "app-ids=mandelbrot-viewer\n" : "");
  const int scale = scales.back();

  // Started and recognised by its output window like a viewer; the process group is killed when
  // the test ends, however it ends, so the compositor never outlives it.
  ViewerProcess weston(ViewerLaunch{
      .Command = {WESTON_PATH, "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
                  "--socket=" + socket, "--output-count=" + std::to_string(scales.size()),
                  "--config=" + config, "--idle-time=0"},
      .Environment = {"XDG_RUNTIME_DIR=" + runtime.Path, "WAYLAND_DISPLAY="},
      .IsMainWindow = WindowOfClass("Weston Compositor", 800 * scale, 600 * scale)});
  const WindowId output = weston.WaitForWindow();
  ASSERT_NE(output, 0u) << weston.Stderr();
  ASSERT_TRUE(WaitForSocket(weston, runtime.Path + "/" + socket, 20)) << weston.Stderr();
  // Weston takes no keyboard focus of its own, and an X viewer run earlier on this server leaves
  // the focus on no window at all; a window manager would give it to Weston.
  Xdotool("windowfocus --sync " + std::to_string(output));
  // Weston's X backend follows the pointer by its moves from where it entered the output window.
  // A pointer that already lies over the window as it appears (the middle of the screen, under a
  // 1600 x 1200 window) has no such start, and Weston then puts it off by the first move: it
  // starts outside.
  PointAt(output, 800 * scale + 10, 600 * scale + 10);

  {
    // Without DISPLAY the viewer has no X server to fall back on: what shows up in Weston's
    // window came through Wayland.
    ViewerProcess viewer(
        ViewerLaunch{.Environment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + socket,
                                     "XDG_RUNTIME_DIR=" + runtime.Path, "DISPLAY="}});
    ExpectTheSetZoomedByClicks(output, scale);
    ExpectEscapeToEndIt(viewer, output);
  }

  // Weston ends cleanly on SIGTERM, as a session manager stops it.
  kill(weston.Pid(), SIGTERM);
  EXPECT_EQ(weston.WaitForExit(), 0) << weston.Stderr();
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
