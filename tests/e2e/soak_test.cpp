// A minute of random real X input against the built viewer: clicks of both buttons inside and
// outside its window, drags that leave it, click bursts, double clicks, keys and held keys,
// focus moving away and back, and zooming far past float resolution and out again.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "e2e_checks.h"
#include "viewer_process.h"

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class Soak {
 public:
  Soak(WindowId viewer, const PlainWindow& other)
      : ViewerWindow(viewer), Viewer(std::to_string(viewer)), Other(other) {}

  // One random action; returns the number of input events it sent.
  int Act() {
    const auto x = [&] { return std::to_string(Pick(0, 799)); };
    const auto y = [&] { return std::to_string(Pick(0, 599)); };
    const std::string inside = "mousemove --window " + Viewer + " ";
    switch (Pick(0, 9)) {
      case 0:
      case 1:
        Xdotool(inside + x() + " " + y() + " click " + (Pick(0, 1) ? "1" : "3"));
        return 2;
      case 2:  // outside: on the other window, or on the bare screen
        Xdotool(Pick(0, 1) ? "mousemove --window " + std::to_string(Other.Id()) + " 50 50 click 1"
                           : "mousemove 1010 740 click 3");
        return 2;
      case 3:  // a drag that leaves the window while the button is held
        Xdotool(inside + x() + " " + y() + " mousedown 1 mousemove 1000 700 mousemove 5 5 " +
                "mouseup 1");
        return 5;
      case 4:  // a burst faster than the frame rate
        Xdotool(inside + x() + " " + y() + " click --repeat 6 --delay 2 " +
                (Pick(0, 1) ? "1" : "3"));
        return 7;
      case 5:
        Xdotool(inside + x() + " " + y() + " click --repeat 2 --delay 60 1");
        return 3;
      case 6:
        Xdotool(inside + x() + " " + y() + " key a space Return F1 Left");
        return 11;
      case 7:  // held long enough for the server's auto-repeat
        Xdotool(inside + x() + " " + y() + " keydown b sleep 0.8 keyup b");
        return 3;
      case 8:  // the keyboard focus to the other window and back, each waited for
        Focus(Other.Id());
        Focus(ViewerWindow);
        return 2;
      default:  // far past float resolution, then all the way back out
        Xdotool(inside + x() + " " + y() + " click --repeat 40 --delay 20 1 " +
                "click --repeat 45 --delay 20 3");
        return 86;
    }
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }

  WindowId ViewerWindow;
  std::string Viewer;
  const PlainWindow& Other;
  std::mt19937 Random{1216};
};

TEST(Soak, AMinuteOfRandomInputLeavesTheViewerAliveAndItsMemoryFlat) {
  ViewerProcess viewer;
  const WindowId window = viewer.WaitForWindow();
  ASSERT_NE(window, 0u) << viewer.Stderr();
  PlainWindow other(920, 10, 100, 100);
  Soak soak(window, other);

  int events = 0;
  const auto run = [&](std::chrono::seconds length) {
    const auto end = Clock::now() + length;
    while (Clock::now() < end && viewer.Running()) events += soak.Act();
  };
  run(std::chrono::seconds(10));  // warm-up: the driver's caches and pools fill
  const long before = ResidentKiB(viewer.Pid());
  const int warmUpEvents = std::exchange(events, 0);
  const auto start = Clock::now();
  run(std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long after = ResidentKiB(viewer.Pid());

  ASSERT_TRUE(viewer.Running()) << viewer.Stderr();
  std::printf(
      "soak: %d input events in %.1f s after %d in the warm-up; resident %ld KiB -> %ld KiB\n",
      events, seconds, warmUpEvents, before, after);
  EXPECT_GT(before, 0);
  EXPECT_LT(after - before, 4 * 1024) << "resident memory grew";

  ExpectEscapeToEndIt(viewer, window);
  EXPECT_EQ(viewer.Stdout(), "");
}

}  // namespace
