#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mandelbrot/mandelbrot_set.h"
#include "mesa_driver.h"
#include "viewer_process.h"

// Orbits near the boundary amplify last-bit differences, so no driver matches every pixel.
constexpr double MinimumAgreement = 0.995;

// The time limit of a wait for the viewer's drawing: the given seconds, or three frames where
// the driver is slower than that; every wait of these checks is scaled this one way.
inline double WaitLimit(double seconds) { return std::max(seconds, 3 * FrameSeconds()); }

// The scale is the window's pixels per unit of the desktop each way: 1, or more on a high-density
// screen, where the 800 x 600 window has 1600 x 1200 pixels at 2 (1200 x 900 at 1.5) and the
// reference image as many.

// Where the viewer's picture lies: in a window of its own, or at (X, Y) in a nested compositor's
// output window, which shows the viewer's frame and the desktop around it too.
struct Picture {
  Picture(WindowId window, double scale = 1, int x = 0, int y = 0)
      : Window(window), Scale(scale), X(x), Y(y) {}
  WindowId Window;
  double Scale;
  int X;
  int Y;
  // Where the compositor nests the window, what it tells the viewer can differ from what it
  // draws: this moves the pointer over window pixel (x, y) and returns the unit the viewer was
  // told it is in. Unset: the unit the pixel is drawn in.
  std::function<std::pair<int, int>(int x, int y)> PointerUnit = {};
};

// How well the window shows the view: the lower agreement of two grabs about 100 ms apart with
// the view's reference image, so that a view which only flashes past does not count. Grabs again
// until they agree or the time runs out, pausing between grabs, and returns the best pair's. A
// window with fewer than 8 bits a channel is compared at its precision (see AtPrecision).
double AgreementWith(const Picture& picture, const TMandelBrotSet& view, double seconds);

// How well a grab matches the expected picture on its detail: of the expected picture's pixels
// whose colour differs from their right or lower neighbour's by more than 24 steps over the three
// channels, the share that the grab shows within 2 steps in each channel. The smooth regions
// agree whatever the view, so over all pixels a zoom-out one unit off (the picture moved by half
// a unit) still agrees 98.6%, a point under MinimumAgreement; on the detail it scores 13.7%, the
// right view 94.5% (llvmpipe at scale 1) and at least 90.9% in every X11, Wayland, KDE, GNOME and
// tiling case.
double DetailAgreement(const Image& grab, const Image& expected, int width, int height);
constexpr double MinimumDetailAgreement = 0.5;

// Gives the window the keyboard focus and expects it to show the initial view: from then on the
// viewer takes its input.
void ExpectReadyForInput(const Picture& picture);
inline void ExpectReadyForInput(WindowId window, double scale = 1) {
  ExpectReadyForInput({window, scale});
}

// Gives the window the keyboard focus; Escape must then end the viewer with status 0.
void ExpectEscapeToEndIt(ViewerProcess& viewer, WindowId window);

// Starts the viewer as a user starts it (the program, or a command that runs it): its window must
// show the initial view, and Escape end it with status 0.
void ExpectItToOpenAndEndOnEscape(const std::vector<std::string>& command);

// The command that runs a program built for another architecture under qemu's user-mode emulation
// (emulator: qemu-aarch64, ...), which finds that architecture's libraries in their multiarch
// folders under /. No binfmt handler is needed, nor may one be registered: it would be a setting
// of the whole machine's kernel.
std::vector<std::string> Emulated(const std::string& emulator, const std::string& program);

// The window shows the initial view, a left click at (300, 200) zooms in there and a right click
// at (500, 450) zooms out there, each checked against the reference image of the expected view.
// The points are in the desktop's units: the clicks land on the first window pixel in each unit.
void ExpectTheSetZoomedByClicks(const Picture& picture);
inline void ExpectTheSetZoomedByClicks(WindowId window, double scale = 1) {
  ExpectTheSetZoomedByClicks({window, scale});
}

// On the view before, a click of the button (1 left, 3 right) at pixel (x, y) of the picture must
// zoom (in or out) at the unit (unitX, unitY) of the desktop: the unit that pixel lies in. Returns
// the view it leads to.
TMandelBrotSet ExpectAClickAtPixelToZoomAt(const Picture& picture, const TMandelBrotSet& before,
                                           int button, int x, int y, int unitX, int unitY);

// How well the window's picture shows the view on its detail (DetailAgreement), grabbed now.
double DetailOfPicture(const Picture& picture, const TMandelBrotSet& view);

// The window comes to show the view within the seconds, on all its pixels and on its detail;
// what names the view in failures and in the line that gives both figures.
void ExpectToShow(const Picture& picture, const TMandelBrotSet& view, double seconds,
                  const std::string& what);

// Polls until ready() holds or the time runs out; whether it held.
bool Eventually(const std::function<bool()>& ready, double seconds = 20);

// The viewer's CPU share of one core: drawing, even the initial view takes a good part of a core
// on llvmpipe; with its window hidden it only reads events on the timer's ticks.
constexpr double BusyShare = 0.10;
constexpr double IdleShare = 0.03;

// The share over 3 s of a viewer whose window was just hidden, once it has gone idle (a second at
// most IdleShare, waited for up to ten seconds).
double HiddenShare(const ViewerProcess& viewer);

// Clicks the single OK button of the viewer's warning box, which sits centred near its bottom edge.
void ClickTheOkButton(WindowId box);
