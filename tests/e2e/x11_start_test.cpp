// The viewer's start on X11 where the server is slow to take its connection, and where no display
// is there at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

// A display number that no X server of this machine has taken.
int FreeDisplayNumber() {
  for (int number = 150; number < 400; ++number)
    if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) != 0 &&
        access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) != 0)
      return number;
  return -1;
}

// Where an X server resetting (as Xvfb and Xorg do whenever their last client leaves, unless
// started with -noreset) or too busy to answer in time (the viewer's start on a loaded machine)
// closes the viewer's first connection, the viewer must try again and open its window once the
// server takes it. Seen before: "no display could be reached" and status 1 at once, after
// libwayland's complaint about XDG_RUNTIME_DIR.
TEST(X11Start, AServerThatClosesTheFirstConnectionStillGetsTheWindow) {
  const int number = FreeDisplayNumber();
  ASSERT_GE(number, 0);
  const std::string display = ":" + std::to_string(number);
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  // Whatever the test leaves of the server's (its socket and lock) goes, once the server has.
  struct RemovedAtEnd {
    std::string Display;
    ~RemovedAtEnd() {
      unlink(("/tmp/.X11-unix/X" + Display).c_str());
      unlink(("/tmp/.X" + Display + "-lock").c_str());
    }
  } removed{std::to_string(number)};
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ASSERT_EQ(listen(listener, 8), 0);

  ViewerProcess viewer({.Environment = {"DISPLAY=" + display, "WAYLAND_DISPLAY=",
                                        "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="}});
  pollfd waiting{.fd = listener, .events = POLLIN, .revents = 0};
  ASSERT_EQ(poll(&waiting, 1, 20000), 1) << "the viewer never connected";
  close(accept(listener, nullptr, nullptr));
  // The socket stays, as a resetting server's does; Xvfb takes its place.
  close(listener);

  ViewerProcess server({.Command = {"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten",
                                    "tcp", "-noreset"}});
  ASSERT_TRUE(Eventually(
      [&] { return RunCommand("xdpyinfo -display " + display + " >/dev/null 2>&1").Status == 0; },
      10))
      << "Xvfb did not start on " << display;
  {
    const DisplayOverride lookThere(display);
    const WindowId window = viewer.WaitForWindow(WaitLimit(20));
    ASSERT_NE(window, 0u) << viewer.Stderr();
    ExpectReadyForInput(window);
    ExpectEscapeToEndIt(viewer, window);
    EXPECT_EQ(viewer.Stderr(), "");
  }
  kill(server.Pid(), SIGTERM);
  EXPECT_TRUE(server.WaitForExit().has_value());
}

struct NoDisplay {
  const char* Name;
  bool XDisplayVariable;  // naming a display number no server has
};

void PrintTo(const NoDisplay& noDisplay, std::ostream* out) { *out << noDisplay.Name; }

class WithoutAnyDisplay : public testing::TestWithParam<NoDisplay> {};

// A session without X11 and without Wayland: one line of the viewer's, status 1, at once; not
// libwayland's complaint about a Wayland the session does not have.
TEST_P(WithoutAnyDisplay, SaysSoInOneLineAndEndsAtOnceWithStatusOne) {
  std::vector<std::string> environment = {
      "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="};
  environment.push_back("DISPLAY=" + (GetParam().XDisplayVariable
                                          ? ":" + std::to_string(FreeDisplayNumber())
                                          : std::string()));
  const auto start = std::chrono::steady_clock::now();
  ViewerProcess viewer({.Environment = environment});
  EXPECT_EQ(viewer.WaitForExit(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(viewer.Stderr(),
            "mandelbrot-viewer: cannot open a window: no display could be reached (check DISPLAY "
            "or WAYLAND_DISPLAY)\n");
}

const NoDisplay NoDisplays[] = {
    {"NoDisplayVariable", false},
    {"AnXDisplayWithoutAServer", true},
};

INSTANTIATE_TEST_SUITE_P(X11Start, WithoutAnyDisplay, testing::ValuesIn(NoDisplays),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
