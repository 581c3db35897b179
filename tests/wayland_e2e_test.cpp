// The built viewer talking Wayland natively (SDL_VIDEODRIVER=wayland) to a Weston compositor
// nested in the test's X server. Weston's output is one 800 x 600 X window; its kiosk shell lays
// the viewer's surface exactly over it, and X input sent to that window reaches the viewer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

TEST(NativeWayland, ViewerShowsTheSetZoomsAtTheClickedPointAndEndsWithStatusZeroOnEscape) {
  // A private runtime folder (0700, as Wayland wants it) for the compositor's socket.
  const TemporaryFolder runtime("viewer-wayland");
  const std::string socket = "viewer-test";

  // Started and recognised by its output window like a viewer; the process group is killed when
  // the test ends, however it ends, so the compositor never outlives it.
  ViewerProcess weston(
      ViewerLaunch{.Command = {WESTON_PATH, "--backend=x11-backend.so", "--use-pixman",
                               "--shell=kiosk-shell.so", "--socket=" + socket, "--width=800",
                               "--height=600", "--no-config", "--idle-time=0"},
                   .Environment = {"XDG_RUNTIME_DIR=" + runtime.Path, "WAYLAND_DISPLAY="},
                   .IsMainWindow = WindowOfClass("Weston Compositor")});
  const WindowId output = weston.WaitForWindow();
  ASSERT_NE(output, 0u) << weston.Stderr();
  ASSERT_TRUE(WaitForSocket(weston, runtime.Path + "/" + socket, 20)) << weston.Stderr();
  // Weston takes no keyboard focus of its own, and an X viewer run earlier on this server leaves
  // the focus on no window at all; a window manager would give it to Weston.
  Xdotool("windowfocus --sync " + std::to_string(output));

  {
    // Without DISPLAY the viewer has no X server to fall back on: what shows up in Weston's
    // window came through Wayland.
    ViewerProcess viewer(
        ViewerLaunch{.Command = {VIEWER_PATH},
                     .Environment = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + socket,
                                     "XDG_RUNTIME_DIR=" + runtime.Path, "DISPLAY="},
                     .IsMainWindow = {}});
    ExpectTheSetZoomedByClicks(output);
    EXPECT_EQ(viewer.SendAndWaitForExit("key Escape"), 0) << viewer.Stderr() << weston.Stderr();
  }

  // Weston ends cleanly on SIGTERM, as a session manager stops it.
  kill(weston.Pid(), SIGTERM);
  EXPECT_EQ(weston.WaitForExit(), 0) << weston.Stderr();
}

}  // namespace
