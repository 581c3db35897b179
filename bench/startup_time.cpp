#include "bench/startup_time.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen.h"
#include "bench/bare_window.h"
#include "bench/measure.h"
#include "viewer_process.h"

namespace {

constexpr std::chrono::seconds TimeLimit{10};

// The next X event, waiting until the deadline; false if none came by then.
bool NextEvent(Display* x, XEvent& event, Clock::time_point deadline) {
  while (XPending(x) == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()) + 1);
  }
  XNextEvent(x, &event);
  return true;
}

// A window can be gone before the watch on it reaches the server (SDL makes and drops a probe
// window); the errors that causes are expected while the viewer starts.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

struct XConnection {
  Display* X = XOpenDisplay(nullptr);
  XErrorHandler Previous = nullptr;
  XConnection() {
    if (X == nullptr) throw std::runtime_error("no X display");
    Previous = XSetErrorHandler(IgnoreError);
  }
  ~XConnection() {
    XCloseDisplay(X);
    XSetErrorHandler(Previous);
  }
};

// Milliseconds from spawning the program until its window shows the expected picture.
double MeasureStartupMs(const std::string& program, const Image& firstFrame) {
  XConnection display;
  int damageEventBase = 0, damageErrorBase = 0;
  if (!XDamageQueryExtension(display.X, &damageEventBase, &damageErrorBase))
    throw std::runtime_error("the X server has no DAMAGE extension");
  // New top-level windows are reported, and each is watched for drawing from its creation on.
  XSelectInput(display.X, DefaultRootWindow(display.X), SubstructureNotifyMask);
  XSync(display.X, False);

  const Clock::time_point start = Clock::now();
  ViewerProcess started({.Command = {program}});
  XEvent event;
  while (NextEvent(display.X, event, start + TimeLimit)) {
    if (event.type == CreateNotify)
      XDamageCreate(display.X, event.xcreatewindow.window, XDamageReportNonEmpty);
    if (event.type != damageEventBase + XDamageNotify) continue;
    const double drawnMs = MillisSince(start);
    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
    if (ShareMatching(GrabWindow(damage.drawable, ScreenWidth, ScreenHeight), firstFrame) >= 0.995)
      return drawnMs;
    XDamageSubtract(display.X, damage.damage, None, None);
  }
  throw std::runtime_error(program + " showed no frame within 10 s: " + started.Stderr());
}

}  // namespace

StartupComparison CompareStartup(int pairs) {
  const Image initialView = ReferenceImage(TMandelBrotSet{});
  const Image bareColour(static_cast<std::size_t>(ScreenWidth) * ScreenHeight,
                         Rgb{BareRed, BareGreen, BareBlue});
  const auto viewerMs = [&] { return MeasureStartupMs(VIEWER_PATH, initialView); };
  const auto bareMs = [&] { return MeasureStartupMs(BARE_WINDOW_PATH, bareColour); };
  // One untimed start of each first: a user's second start finds Mesa's shader cache filled.
  viewerMs();
  bareMs();
  std::vector<double> viewer, bare, ratio;
  for (int pair = 0; pair < pairs; ++pair) {
    // The order swaps every pair, so that neither program always follows the other.
    double v = 0, b = 0;
    if (pair % 2 == 0) {
      v = viewerMs();
      b = bareMs();
    } else {
      b = bareMs();
      v = viewerMs();
    }
    viewer.push_back(v);
    bare.push_back(b);
    ratio.push_back(v / b);
  }
  return {SpreadOf(viewer), SpreadOf(bare), SpreadOf(ratio)};
}
