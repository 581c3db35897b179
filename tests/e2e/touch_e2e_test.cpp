// The built viewer on a KDE Wayland session (KWin nested in the test's X server, at scale 1 and 2)
// touched as a touch screen touches it, through KWin's fake-input protocol (fake_touch): a tap
// zooms in at the finger, a press held half a second zooms out there while the finger stays down
// and nothing more when it lifts, a drag does nothing, a two-finger tap zooms out at the first
// finger, and a mouse click after a tap zooms at the pointer; Escape then ends it with status 0.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e_checks.h"
#include "nested_desktop.h"
#include "viewer_process.h"

namespace {

// fake_touch in the session, fed through a pipe.
class Touchscreen {
 public:
  explicit Touchscreen(const std::vector<std::string>& environment) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    Client.emplace(ViewerLaunch{
        .Command = {FAKE_TOUCH_PATH}, .Environment = environment, .Descriptors = {{0, ends[0]}}});
    close(ends[0]);
    Input = ends[1];
  }
  ~Touchscreen() { close(Input); }
  Touchscreen(const Touchscreen&) = delete;
  Touchscreen& operator=(const Touchscreen&) = delete;

  // Sends the lines at once and waits until KWin has taken each.
  void Send(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    ASSERT_EQ(write(Input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    Sent += static_cast<int>(lines.size());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitLimit(10));
    while (Answered() < Sent && Client->Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Answered(), Sent) << "KWin did not take the touches: " << Client->Stderr();
  }

 private:
  int Answered() const {
    const std::string out = Client->Stdout();
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  }

  std::optional<ViewerProcess> Client;
  int Input = -1;
  int Sent = 0;
};

// A finger at the middle of the picture's unit, in KWin's coordinates.
struct Finger {
  int Id;
  double X, Y;
};

Finger At(const Picture& picture, int id, int unitX, int unitY) {
  return {id, (picture.X / picture.Scale) + unitX + 0.5, (picture.Y / picture.Scale) + unitY + 0.5};
}

// A finger put down or moved to its place, as fake_touch reads it.
std::string Placed(const char* how, const Finger& finger) {
  return std::string(how) + " " + std::to_string(finger.Id) + " " + std::to_string(finger.X) + " " +
         std::to_string(finger.Y);
}

std::string Down(const Finger& finger) { return Placed("down", finger); }

std::string Motion(const Finger& finger) { return Placed("motion", finger); }

std::string Up(const Finger& finger) { return "up " + std::to_string(finger.Id); }

// The mouse's pointer moved into the picture's unit, a quarter unit in from its top-left corner:
// the viewer saw a pointer sent to a unit's middle in the next unit (325.5 came as 326).
std::string PointerTo(const Picture& picture, int unitX, int unitY) {
  return "pointer " + std::to_string((picture.X / picture.Scale) + unitX + 0.25) + " " +
         std::to_string((picture.Y / picture.Scale) + unitY + 0.25);
}

// At scale 2 the window has twice as many pixels as units each way: a finger's position must
// become the window's units, not its pixels.
class TouchOnKde : public testing::TestWithParam<double> {};

TEST_P(TouchOnKde, TouchesZoomAtTheFingerAndAMouseClickAfterThemAtThePointer) {
  NestedDesktop desktop(NestedDesktop::Kde, GetParam());
  if (!desktop.Failure.empty()) FAIL() << desktop.Failure;
  if (!desktop.Skip.empty()) GTEST_SKIP() << desktop.Skip;
  // Before the viewer: a seat without a touch device offers no touch, and KWin 6 adds it to the
  // seat only once the fake device is there, too late for the first touch of a viewer already up.
  Touchscreen touchscreen(desktop.SessionEnvironment());
  ViewerProcess viewer({.Environment = desktop.SessionEnvironment()});
  const auto framed = FindFramedPicture(desktop.Output, desktop.ShownScale());
  ASSERT_TRUE(framed.has_value()) << "no picture of the set: " << viewer.Stderr();
  const Picture& picture = framed->Content;
  ExpectReadyForInput(picture);

  const Finger tap = At(picture, 1, 300, 200);
  touchscreen.Send({Down(tap), Up(tap)});
  const TMandelBrotSet zoomedIn = ViewAfterClick(TMandelBrotSet(), 300, 200, 2);
  ExpectToShow(picture, zoomedIn, 10, "a tap at (300, 200) zoomed in there");

  const Finger press = At(picture, 1, 500, 450);
  touchscreen.Send({Down(press)});
  const TMandelBrotSet zoomedOut = ViewAfterClick(zoomedIn, 500, 450, 0.5);
  ExpectToShow(picture, zoomedOut, 10, "a long press at (500, 450), still held, zoomed out there");
  touchscreen.Send({Up(press)});

  // A drag does nothing.
  const Finger drag = At(picture, 1, 100, 100), dragged = At(picture, 1, 160, 130);
  touchscreen.Send({Down(drag), Motion(dragged), Up(drag)});

  // Shows too that lifting the long press and the drag added no zoom.
  const Finger first = At(picture, 1, 250, 350), second = At(picture, 2, 600, 300);
  touchscreen.Send({Down(first), Down(second), Up(second), Up(first)});
  const TMandelBrotSet twoFingerTapped = ViewAfterClick(zoomedOut, 250, 350, 0.5);
  ExpectToShow(picture, twoFingerTapped, 10,
               "a two-finger tap zoomed out at the first finger, (250, 350)");

  // A mouse beside the touch screen: its click after a tap, without motion, is at the pointer,
  // though SDL's mouse events made from the tap moved its pointer state to the tap.
  // Both views hold the set's edge: the tap zooms in on the whole set, the click at its left.
  const Finger onTheSet = At(picture, 1, 450, 290);
  touchscreen.Send({PointerTo(picture, 325, 295), Down(onTheSet), Up(onTheSet)});
  const TMandelBrotSet tapped = ViewAfterClick(twoFingerTapped, 450, 290, 2);
  ExpectToShow(picture, tapped, 10, "a tap at (450, 290) zoomed in there");
  touchscreen.Send({"click"});
  ExpectToShow(picture, ViewAfterClick(tapped, 325, 295, 2), 10,
               "a mouse click after the tap zoomed in at the pointer, (325, 295)");

  ExpectEscapeToEndIt(viewer, desktop.Output);
}

INSTANTIATE_TEST_SUITE_P(Scales, TouchOnKde, testing::Values(1.0, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                           return "KdeAtScale" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
